// SPDX-License-Identifier: GPL-3.0-or-later
#include "ipc/request_text.h"

#include <QStringDecoder>

#include <cstring>

namespace lensorva {

QString DecodeRequestText(const char* data, std::size_t size)
{
    // An empty message may come without a buffer at all; memchr must not see a null pointer.
    if (size == 0)
        return QString();
    if (const void* zero = std::memchr(data, 0, size))
        size = static_cast<std::size_t>(static_cast<const char*>(zero) - data);
    // Stateless: a sequence cut off at the end becomes U+FFFD instead of waiting for more.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decoder(QByteArrayView(data, static_cast<qsizetype>(size)));
}

} // namespace lensorva
