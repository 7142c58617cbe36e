// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace lensorva::test {

// Runs `work` on another thread while this (the GUI) thread keeps handling events, so
// calls the server hands to the GUI thread get done. Bounded: a hang fails the test.
template <class Work> auto WhilePumping(Work work, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    auto future = std::async(std::launch::async, std::move(work));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (future.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        QCoreApplication::processEvents();
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the client did not finish in time";
            break;
        }
    }
    return future.get();
}

// Handles events until `done()` holds or `limit` has passed; returns done().
template <class Predicate> bool PumpUntil(Predicate done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

} // namespace lensorva::test
