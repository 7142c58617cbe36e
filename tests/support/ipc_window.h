#pragma once

#include "platform/json_writer.h"
#include "support/printers.h"
#include "support/window_fixture.h"

#include <QStringList>
#include <opencv2/core/mat.hpp>

#include <string>

namespace lensorva::test {

// A window whose remote-control handler is called directly, as the server would.
class IpcWindowTest : public WindowTest {
protected:
    // Runs the handler on a request text; an error it raises becomes the "Exception: "
    // status, as the server reports it.
    TJsonResponse Run(const std::string& request);
    // The "Status" texts of the response to `request`.
    QStringList Statuses(const std::string& request);

    // Marks the end of the log so RawLinesSince() shows only what came after.
    int MarkLog() const;
    QStringList LinesSince(int mark) const;

    // A frame with the simulated camera's pattern: B = x, G = y, R = n (mod 256).
    static cv::Mat Pattern(int width, int height, int frameNumber = 0);
};

} // namespace lensorva::test
