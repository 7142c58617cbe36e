// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/json_writer.h"
#include "support/pictures.h"
#include "support/printers.h"
#include "support/window_fixture.h"

#include <QStringList>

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

    // The one `name` member of a response, parsed (null when there is not exactly one).
    static TJsonValue JsonOf(const TJsonResponse& response, const QString& name);
    // A member of a parsed object (null when absent) and a number's value: both fail
    // the test when they are not what the answer must hold.
    static const TJsonValue& Member(const TJsonValue& object, const char* name);
    static double Number(const TJsonValue& value);
};

} // namespace lensorva::test
