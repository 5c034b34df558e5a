/*
 * Runs a small HTTPS server inside the test process. The constructor makes the certificate and TLS
 * context, binds a port and only then starts the thread, which accepts a client, reads its request
 * head, records the path, calls the handler and writes the answer. The handler therefore runs on
 * the portal's thread, not the test's, and state it shares with the test needs its own guard.
 * Recorded paths are shared under a mutex, and the destructor joins the thread before it releases
 * what the thread uses.
 */
#pragma once
// A portal on the loopback interface that speaks HTTPS with a certificate made for the test
// (OpenSSL: a P-256 key, self-signed for 127.0.0.1), written to a CA file the client is told to
// trust. One connection at a time, on a thread of its own; each request's path goes to the handler.
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace com::varnok::playforge::testing {

class LoopbackPortal {
public:
    struct Response {
        // With these defaults a handler only has to give a body to answer with a successful JSON
        // response.
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
    };
    // Gets the request path and the portal's own base address (for links to itself).
    using Handler = std::function<Response(const std::string& path, const std::string& base)>;

    LoopbackPortal(const std::filesystem::path& folder, Handler handler) : handler_(std::move(handler)) {
        // A client that gives up mid-body must not end the test process.
        signal(SIGPIPE, SIG_IGN);
        // Comes before the thread starts, because serve() makes each connection from context_.
        makeCertificate(folder);
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port. getsockname reads the choice back, and base()
        // builds its address from it.
        address.sin_port = 0;
        if (bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listen_, 16) != 0)
            throw std::runtime_error("the loopback portal cannot listen");
        socklen_t length = sizeof address;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, in the body, when the socket listens and the members declared after
        // thread_ are initialised too. A client may connect as soon as the constructor returns.
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackPortal() {
        // The loop sees the flag after its 20 ms poll, or after the connection in hand ends.
        // Closing the socket or freeing the context before the join would pull them from under the
        // thread.
        stop_ = true;
        thread_.join();
        close(listen_);
        SSL_CTX_free(context_);
    }
    // The thread has captured this, and the destructor releases the socket and context, so a copy
    // would release them twice.
    LoopbackPortal(const LoopbackPortal&) = delete;
    LoopbackPortal& operator=(const LoopbackPortal&) = delete;

    std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
    const std::string& caFile() const { return caFile_; }
    std::vector<std::string> paths() const {
        // Returns a copy made under the lock, because the portal thread may append meanwhile.
        std::lock_guard lock(mutex_);
        return paths_;
    }

private:
    void makeCertificate(const std::filesystem::path& folder) {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        // The stored value 2 means X.509 version 3, the version that allows the extensions added
        // below.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago until a day ahead, so a certificate made this second is not taken
        // as not yet valid.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // The client connects to an IP address, so the alternative name has to be an IP entry. The
        // CA flag and keyCertSign let this one certificate also serve as the authority that
        // vouches for it.
        for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                  std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                                  std::pair{NID_key_usage, "critical,digitalSignature,keyCertSign"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // The signature covers the fields and extensions, so they must be complete by now.
        X509_sign(cert, key, EVP_sha256());

        caFile_ = (folder / "portal-ca.pem").string();
        FILE* out = std::fopen(caFile_.c_str(), "w");
        // Only the certificate goes to the file; the private key stays in memory.
        PEM_write_X509(out, cert);
        std::fclose(out);

        context_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(context_, cert);
        SSL_CTX_use_PrivateKey(context_, key);
        // The context holds its own references to both, so the local ones can be dropped.
        X509_free(cert);
        EVP_PKEY_free(key);
    }

    void serve() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            // A short wait instead of a blocking accept lets the loop look at stop_ even when no
            // client comes.
            if (poll(&p, 1, 20) <= 0) continue;
            const int client = accept(listen_, nullptr, nullptr);
            if (client < 0) continue;
            timeval timeout{2, 0};
            // With a single thread, a silent client would block later ones and the destructor;
            // after two seconds without progress the read or write fails instead.
            setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
            SSL* ssl = SSL_new(context_);
            SSL_set_fd(ssl, client);
            // When the client rejects the certificate the handshake fails, so no path is recorded
            // and the handler is not called.
            if (SSL_accept(ssl) == 1) answer(ssl);
            SSL_shutdown(ssl);
            SSL_free(ssl);
            close(client);
            // The OpenSSL error queue belongs to the thread, so leftovers of this connection would
            // otherwise still be there for the next one.
            ERR_clear_error();
        }
    }

    void answer(SSL* ssl) {
        std::string request;
        char buffer[4096];
        // Reads up to the blank line that ends the head. The size check bounds a head that never
        // ends, and a request body is not waited for.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0) return;
            request.append(buffer, static_cast<size_t>(n));
        }
        // From "GET /one.png HTTP/1.1" start is 4 and the path is "/one.png". Without a space npos
        // + 1 wraps to 0 and the whole text counts as the path.
        const size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        {
            // Recorded before the handler runs, so a test that has received an answer also finds
            // its path. The lock is not held during the handler call.
            std::lock_guard lock(mutex_);
            paths_.push_back(path);
        }
        const Response r = handler_(path, base());
        const std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Type: " + r.contentType +
                                 "\r\nContent-Length: " + std::to_string(r.body.size()) +
                                 "\r\nConnection: close\r\n\r\n";
        if (SSL_write(ssl, head.data(), static_cast<int>(head.size())) <= 0) return;
        // Sent in pieces of at most 65536 bytes, which also keeps the length within an int. A
        // client that stops reading makes the write fail and ends the answer.
        for (size_t at = 0; at < r.body.size();) {
            const int n = SSL_write(ssl, r.body.data() + at, static_cast<int>(std::min<size_t>(r.body.size() - at, 65536)));
            if (n <= 0) return;
            at += static_cast<size_t>(n);
        }
    }

    Handler handler_;
    std::string caFile_;
    SSL_CTX* context_ = nullptr;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
};

} // namespace com::varnok::playforge::testing
