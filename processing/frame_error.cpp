// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/frame_error.h"

#include <QStringList>
#include <opencv2/core.hpp>

namespace lensorva {

QString OneLineError(const std::exception& error)
{
    QString text;
    // OpenCV errors with a non-empty `err` use that text alone; any other exception, or an OpenCV
    // one without it, falls back to what(), read in the local 8-bit encoding.
    if (const auto* cvError = dynamic_cast<const cv::Exception*>(&error); cvError && !cvError->err.empty())
        text = QString::fromStdString(cvError->err);
    else
        text = QString::fromLocal8Bit(error.what());
    QStringList parts;
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        // One leading '>' is removed after trimming, so a line "> bad size" joins as "bad size";
        // lines left empty are dropped.
        if (line.startsWith(u'>'))
            line = line.mid(1).trimmed();
        if (!line.isEmpty())
            parts << line;
    }
    return parts.join(u' ');
}

QString CurrentOneLineError()
{
    try {
        // Rethrows the active exception so the handlers below can sort it; outside a catch block a
        // bare throw calls std::terminate.
        throw;
    } catch (const std::exception& error) {
        return OneLineError(error);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace lensorva
