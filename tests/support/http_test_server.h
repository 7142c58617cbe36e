// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lensorva::test {

// A small HTTP/1.0 server on 127.0.0.1 for update-check tests: one request per
// connection, answers from a table of paths (the query is not part of the path).
class HttpTestServer {
public:
    struct Response {
        int status = 200;
        std::string body;
        std::string location;          // sent as Location (redirects)
        bool hold = false;             // answer only after Release()
        long long declaredLength = -1; // sent as Content-Length instead of the body's size
        int dripMs = 0;                // sends the body one byte per this many milliseconds
    };

    HttpTestServer();
    ~HttpTestServer();

    // "http://127.0.0.1:<port>/"
    std::string BaseUrl() const;
    void Set(const std::string& path, Response response);
    void Set(const std::string& path, const std::string& body) { Set(path, Response{200, body, {}, false}); }
    // Lets every held request go on.
    void Release();
    // Request targets received so far (path and query), in arrival order.
    std::vector<std::string> Requests() const;
    // Requests that arrived for a path.
    int CountFor(const std::string& path) const;
    // Answers whose client went away before the whole body was sent.
    int AbandonedAnswers() const;

private:
    void Serve();
    void Answer(int fd);
    // False when the client went away or the server stops.
    bool SendBody(int fd, const Response& response);

    int listener_ = -1;
    int port_ = 0;
    int stopPipe_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool releasedFlag_ = false;
    bool stopping_ = false;
    int abandoned_ = 0;
    std::map<std::string, Response> routes_;
    std::vector<std::string> requests_;
    std::vector<std::thread> workers_;
    std::thread thread_;
};

} // namespace lensorva::test
