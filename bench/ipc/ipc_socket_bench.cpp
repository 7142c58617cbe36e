// SPDX-License-Identifier: GPL-3.0-or-later
// Latency and throughput of requests through the local socket of the running program,
// idle and while capturing 1080p at 30 fps, as ratios against a bare echo server.
#include "platform/local_socket.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using lensorva::platform::UniqueFd;

constexpr int kRequests = 2000;
constexpr int kClients = 4;

// Makes one whole round trip on a fresh connection and returns no value when the connect, the send
// or the read fails, or when the peer closes without data. MSG_NOSIGNAL makes a send to a closed
// peer fail instead of raising SIGPIPE.
std::optional<std::string> Exchange(const std::string& path, const std::string& request)
{
    int error = 0;
    UniqueFd fd = lensorva::platform::ConnectLocal(path, error);
    if (!fd || ::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL) < 0)
        return std::nullopt;
    // Only one recv is made, so the answer is whatever the first read returns, at most 4096 bytes.
    char buffer[4096];
    const ssize_t length = ::recv(fd.get(), buffer, sizeof buffer, 0);
    if (length <= 0)
        return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(length));
}

// The transport alone: accept, read one message, answer, close.
class EchoServer {
public:
    // Listens with a backlog of 16 and serves on its own thread until stop_ is set; the thread
    // checks stop_ only after accept returns.
    explicit EchoServer(std::string path) : path_(std::move(path))
    {
        listener_ = lensorva::platform::ListenLocal(path_, 16);
        thread_ = std::thread([this] {
            while (!stop_) {
                // A failed accept gives an empty fd and the loop simply tries again; each client
                // fd closes at the end of its pass.
                UniqueFd client(::accept(listener_.fd.get(), nullptr, nullptr));
                // Checking stop_ after accept lets the destructor's wake-up connection end the
                // loop unanswered.
                if (!client || stop_)
                    continue;
                char buffer[8192];
                if (::recv(client.get(), buffer, sizeof buffer, 0) < 0)
                    continue;
                // The same fixed reply goes out whatever was received.
                static const std::string answer = R"({"Status":"OK: Parameters updated","TickCount":1})";
                ::send(client.get(), answer.data(), answer.size(), MSG_NOSIGNAL);
            }
        });
    }
    ~EchoServer()
    {
        stop_ = true;
        // stop_ is set first, so this connection ends the loop; its missing answer is ignored.
        Exchange(path_, "{}"); // wakes the accept
        thread_.join();
        ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    lensorva::platform::Listener listener_;
    // Atomic because the destructor's thread writes it and the serving thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The built program on one simulated 1080p camera, in folders of its own.
class Program {
public:
    // Builds a private temporary folder, describes one simulated camera, starts the built program
    // in a child process and polls its socket until it answers.
    Program()
    {
        char pattern[] = "/tmp/lensorva-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        std::filesystem::create_directories(folder_ + "/run");
        std::filesystem::create_directories(folder_ + "/config");
        ::chmod((folder_ + "/run").c_str(), 0700);
        std::ofstream(folder_ + "/cameras.json") << R"({"cameras": [{"name": "Bench Cam", "fps": 30,
                   "formats": [{"width": 1920, "height": 1080, "fourcc": "MJPG"}],
                   "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2}}}]})";
        pid_ = ::fork();
        // Child side: the environment points the program at the temporary folders and the camera
        // file, and its output goes to output.log; _exit(127) is reached only when execl fails.
        if (pid_ == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("XDG_RUNTIME_DIR", (folder_ + "/run").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
            ::setenv("LENSORVA_SIMULATED_CAMERAS", (folder_ + "/cameras.json").c_str(), 1);
            const std::string quiet = folder_ + "/output.log";
            std::freopen(quiet.c_str(), "w", stdout);
            std::freopen(quiet.c_str(), "w", stderr);
            ::execl(LENSORVA_BINARY_DIR "/lensorva", "lensorva", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Polls every 20 ms with an empty request for up to 20 s; the constructor returns either
        // way, so a program that never answers shows up later as lost requests.
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline && !Exchange(socket(), "{}"))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The child is reaped before its folder is removed.
    ~Program()
    {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        std::filesystem::remove_all(folder_);
    }
    // Lies under the folder handed to the child as XDG_RUNTIME_DIR.
    std::string socket() const { return folder_ + "/run/CameraControl_IPC_Server"; }

    // Starts the 1080p capture and waits until frames arrive; false when none came.
    bool StartCapture()
    {
        // capturing_ is never cleared, so a capturing program is replaced, not stopped (see
        // ProgramFor).
        if (capturing_)
            return true;
        // The answer to the resolution request is not checked; only the COPY answer decides.
        Exchange(socket(), R"({"Resolution":"1920x1080"})");
        // A successful delayed copy is taken as the sign that frames arrive.
        const auto answer = Exchange(socket(), R"({"delay_seconds":1,"command":"COPY"})");
        capturing_ = answer && answer->find("OK: Image copied to clipboard") != std::string::npos;
        return capturing_;
    }
    bool capturing() const { return capturing_; }

private:
    std::string folder_;
    pid_t pid_ = -1;
    bool capturing_ = false;
};

// One program shared by every benchmark; a function-local static so main can destroy it before
// shutdown.
std::unique_ptr<Program>& TheProgram()
{
    static std::unique_ptr<Program> program;
    return program;
}

// A program in the wanted state (a fresh one when it already captures and must not).
Program* ProgramFor(bool capturing)
{
    auto& program = TheProgram();
    // Destroying the capturing program kills it, so an idle benchmark gets a fresh one.
    if (program && program->capturing() && !capturing)
        program.reset();
    if (!program)
        program = std::make_unique<Program>();
    // Gives nullptr when capture fails; the program itself stays stored.
    if (capturing && !program->StartCapture())
        return nullptr;
    return program.get();
}

// Takes a copy, so sorting leaves the caller's order alone, and needs at least one value. The
// index is floor(fraction × size), clamped to the last: with 2000 values, 0.5 gives index 1000,
// 0.99 gives 1980, and 1.0 is clamped to 1999.
double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()));
    return values[index];
}

// Set by the echo baseline, which runs first. It stays 0 when that benchmark did not run, and then
// median_x_echo is left out.
double gBaselineMedianUs = 0;

// Sequential round trips: one iteration is one whole exchange (connect, send, receive, close).
void RoundTrips(benchmark::State& state, const std::string& path, const std::string& request, bool baseline)
{
    std::vector<double> latencies;
    latencies.reserve(kRequests);
    int lost = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        const auto before = Clock::now();
        // The timing covers the connect and the close as well.
        const bool answered = Exchange(path, request).has_value();
        const std::chrono::duration<double> took = Clock::now() - before;
        state.SetIterationTime(took.count());
        latencies.push_back(took.count() * 1e6);
        // A failed exchange still adds its time to the latencies.
        lost += !answered;
    }
    const std::chrono::duration<double> total = Clock::now() - start;
    const double median = Percentile(latencies, 0.5);
    if (baseline)
        gBaselineMedianUs = median;
    state.counters["median_us"] = median;
    state.counters["p99_us"] = Percentile(latencies, 0.99);
    // Uses the wall time of the whole loop, not the sum of the iteration times.
    state.counters["req_per_s"] = latencies.size() / total.count();
    state.counters["lost"] = lost;
    if (gBaselineMedianUs > 0)
        state.counters["median_x_echo"] = median / gBaselineMedianUs;
}

void BM_EchoBaseline(benchmark::State& state)
{
    // The process id keeps concurrent runs from sharing one socket file.
    EchoServer echo("/tmp/lensorva-bench-echo-" + std::to_string(::getpid()));
    RoundTrips(state, echo.path(), "{}", true);
}

void BM_Request(benchmark::State& state, bool capturing, const std::string& request)
{
    Program* program = ProgramFor(capturing);
    if (!program) {
        // The framework still expects its iterations to be consumed, hence the empty loop.
        state.SkipWithError("the capture did not start");
        for (auto _ : state) { }
        return;
    }
    RoundTrips(state, program->socket(), request, false);
}

// kClients clients at once, kRequests in all; every one must be answered.
void BM_FourClients(benchmark::State& state, bool capturing)
{
    Program* program = ProgramFor(capturing);
    if (!program) {
        state.SkipWithError("the capture did not start");
        for (auto _ : state) { }
        return;
    }
    std::vector<double> latencies;
    int lost = 0;
    double seconds = 0;
    for (auto _ : state) {
        // One vector per client, so the threads never push into shared storage; they are merged
        // after the join.
        std::vector<std::vector<double>> perClient(kClients);
        std::atomic<int> unanswered{0};
        const auto start = Clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back([&, c] {
                for (int i = 0; i < kRequests / kClients; ++i) {
                    const auto before = Clock::now();
                    if (!Exchange(program->socket(), R"({"Brightness":1})"))
                        ++unanswered;
                    // A failed request's time is recorded too.
                    perClient[c].push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
                }
            });
        for (auto& client : clients)
            client.join();
        // Spans thread creation to the last join, so all kRequests requests are counted.
        const std::chrono::duration<double> took = Clock::now() - start;
        state.SetIterationTime(took.count());
        seconds += took.count();
        lost += unanswered;
        for (const auto& one : perClient)
            latencies.insert(latencies.end(), one.begin(), one.end());
    }
    state.counters["median_us"] = Percentile(latencies, 0.5);
    state.counters["p99_us"] = Percentile(latencies, 0.99);
    state.counters["req_per_s"] = latencies.size() / seconds;
    state.counters["lost"] = lost;
}

} // namespace

// Registration order is run order. The echo baseline comes first so its median exists, and the
// idle cases come before the capturing ones. The single program is then started once and moved
// into capture, never restarted.
BENCHMARK(BM_EchoBaseline)->Iterations(kRequests)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Request, idle_empty, false, "{}")
    ->Iterations(kRequests)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Request, idle_brightness, false, R"({"Brightness":1})")
    ->Iterations(kRequests)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
// One iteration is the whole batch of kRequests requests spread over kClients threads.
BENCHMARK_CAPTURE(BM_FourClients, idle, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Request, capturing_empty, true, "{}")
    ->Iterations(kRequests)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Request, capturing_brightness, true, R"({"Brightness":1})")
    ->Iterations(kRequests)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FourClients, capturing, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Calls the framework by hand rather than through its stock main so the shared program can be
// destroyed in between.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Destroying it stops and reaps the child and removes its temporary folder.
    TheProgram().reset(); // stop the program before the process ends
    benchmark::Shutdown();
    return 0;
}
