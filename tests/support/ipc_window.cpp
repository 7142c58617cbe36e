// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ipc_window.h"

#include "ipc/ipc_server.h"
#include "platform/json_reader.h"

namespace lensorva::test {

// Feeds remote-control requests straight to the window's handler and reads back the answers. Run
// parses a request and calls the handler, turning an exception into a status. JsonOf, Member and
// Number pick values out of the answer, and when its shape is wrong they record a gtest failure
// without stopping the test, returning null or -1 so it can go on.
TJsonResponse IpcWindowTest::Run(const std::string& request)
{
    TJsonResponse response;
    const std::optional<TJsonValue> value = ParseJson(request);
    // A request that does not parse, or parses to something other than an object, fails the test;
    // a parsed non-object still goes to the handler.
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
    // The mark is the number of log lines now, which LinesSince then uses as the first index to
    // keep.
    return static_cast<int>(LogLines().size());
}

QStringList IpcWindowTest::LinesSince(int mark) const
{
    return LogLines().mid(mark);
}

TJsonValue IpcWindowTest::JsonOf(const TJsonResponse& response, const QString& name)
{
    const QStringList values = response.Values(name);
    EXPECT_EQ(values.size(), 1) << name.toStdString();
    return values.size() == 1 ? ParseJson(values.front().toStdString()).value_or(TJsonValue{}) : TJsonValue{};
}

const TJsonValue& IpcWindowTest::Member(const TJsonValue& object, const char* name)
{
    // A static null keeps the returned reference valid after return when the member is missing.
    static const TJsonValue kNull;
    const TJsonValue* member = object.Find(name);
    EXPECT_TRUE(member) << "no member " << name;
    return member ? *member : kNull;
}

double IpcWindowTest::Number(const TJsonValue& value)
{
    EXPECT_EQ(value.kind, TJsonValue::Kind::Number);
    return value.kind == TJsonValue::Kind::Number ? std::stod(value.text) : -1;
}

} // namespace lensorva::test
