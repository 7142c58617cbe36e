// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/about_unit.h"

#include <system_error>

namespace lensorva {

TAboutUnit::TAboutUnit() : FReceiver(std::make_unique<QObject>()) { }

TAboutUnit::~TAboutUnit()
{
    FChecks.StopAll();
}

std::stop_source TAboutUnit::StartCheck(std::function<void(std::stop_token)> work)
{
    auto stop = FChecks.Start([work = std::move(work)](std::stop_token token) {
        try {
            work(token);
        } catch (...) {
            // A check that fails this way simply shows no result.
        }
    });
    if (!stop)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return *stop;
}

int TAboutUnit::RunningChecks() const
{
    return FChecks.Running();
}

} // namespace lensorva
