// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/json_text.h"

#include <QStringDecoder>

namespace lensorva {

QString TextFromUtf8(const std::string& utf8)
{
    // QString::fromUtf8 drops a leading U+FEFF, which would change a key or a value.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

QString FlattenedValueText(const TJsonValue& value)
{
    // Numbers and strings share the stored text, so a number keeps its written digits: 1.50 stays
    // "1.50" rather than becoming "1.5".
    switch (value.kind) {
    case TJsonValue::Kind::Null:
        return QStringLiteral("null");
    case TJsonValue::Kind::False:
        return QStringLiteral("false");
    case TJsonValue::Kind::True:
        return QStringLiteral("true");
    case TJsonValue::Kind::Number:
    case TJsonValue::Kind::String:
        return TextFromUtf8(value.text);
    case TJsonValue::Kind::Array:
    case TJsonValue::Kind::Object:
        break;
    }
    // Arrays and objects leave the switch and end here with an empty QString.
    return {};
}

} // namespace lensorva
