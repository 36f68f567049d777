#pragma once
// A local HTTP or HTTPS server on 127.0.0.1 and a free port, for tests of what the game downloads and
// uploads. Handlers are cpp-httplib's; the server runs on its own thread until the object is destroyed.
// MakeCert() writes a self-signed certificate for 127.0.0.1 with the openssl command.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <httplib.h>
#include <memory>
#include <string>
#include <thread>

class TestServer {
public:
    // Plain HTTP.
    TestServer() : _srv(std::make_unique<httplib::Server>()) {}
    // HTTPS with this certificate and key (PEM files).
    TestServer(const std::string& cert, const std::string& key)
        : _srv(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str())), _https(true) {}
    ~TestServer() { Stop(); }

    httplib::Server& S() { return *_srv; }

    // Starts serving; false when no port could be bound (or the certificate was unusable).
    bool Start() {
        if (!_srv->is_valid()) return false;
        // One request per connection: a client's idle kept-alive connection would hold stop() for seconds.
        _srv->set_keep_alive_max_count(1);
        _port = _srv->bind_to_any_port("127.0.0.1");
        if (_port <= 0) return false;
        _thread = std::thread([this] { _srv->listen_after_bind(); });
        // A stop() before the loop runs would be missed and the join would hang: wait until it listens.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!_srv->is_running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return _srv->is_running();
    }
    void Stop() {
        if (_thread.joinable()) {
            _srv->stop();
            _thread.join();
        }
    }
    int Port() const { return _port; }
    std::string Base() const {
        return std::string(_https ? "https" : "http") + "://127.0.0.1:" + std::to_string(_port);
    }

    // A self-signed certificate and its key for 127.0.0.1 in dir (cert.pem, key.pem); false when the
    // openssl command failed.
    static bool MakeCert(const std::filesystem::path& dir) {
        std::filesystem::create_directories(dir);
        const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                                "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                                (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() +
                                "' >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    }

private:
    std::unique_ptr<httplib::Server> _srv;
    bool _https = false;
    int _port = 0;
    std::thread _thread;
};
