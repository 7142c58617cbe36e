#include "support/ipc_window.h"

#include "ipc/ipc_server.h"
#include "platform/json_reader.h"

namespace lensorva::test {

TJsonResponse IpcWindowTest::Run(const std::string& request)
{
    TJsonResponse response;
    const std::optional<TJsonValue> value = ParseJson(request);
    EXPECT_TRUE(value && value->IsObject()) << request;
    if (!value)
        return response;
    try {
        form->HandleIPCCommand(*value, response);
    } catch (...) {
        AppendExceptionStatus(std::current_exception(), response);
    }
    return response;
}

QStringList IpcWindowTest::Statuses(const std::string& request)
{
    return Run(request).Values(QStringLiteral("Status"));
}

int IpcWindowTest::MarkLog() const
{
    return static_cast<int>(LogLines().size());
}

QStringList IpcWindowTest::LinesSince(int mark) const
{
    return LogLines().mid(mark);
}

cv::Mat IpcWindowTest::Pattern(int width, int height, int frameNumber)
{
    cv::Mat frame(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(x % 256), static_cast<uchar>(y % 256),
                                                  static_cast<uchar>(frameNumber % 256));
    return frame;
}

} // namespace lensorva::test
