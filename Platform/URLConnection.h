// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Asynchronous HTTP transfers with delegate callbacks on the main thread, and a synchronous
// whole-document read for worker threads. A thin layer over QNetworkAccessManager.

#include <QByteArray>
#include <QNetworkRequest>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkReply;
class URLConnection;

// Receives the body of a transfer: zero or more pieces in order, then one completion.
// A transfer that fails (refused, reset, DNS, time-out) never completes.
class URLConnectionDelegate {
public:
    virtual ~URLConnectionDelegate() = default;
    virtual void connectionDidReceiveData(URLConnection& connection, const QByteArray& data) = 0;
    virtual void connectionDidFinishLoading(URLConnection& connection) = 0;
};

// A URL, or an invalid QUrl ("none") when the text is not a valid absolute address:
// a space or a character outside ASCII makes it invalid.
QUrl URLWithString(const QString& text);

// A plain GET request for the URL with the transfer time-out.
QNetworkRequest requestWithURL(const QUrl& url);

// One running or finished transfer. While it runs it holds its delegate alive; when it ends,
// fails or is cancelled it lets go of it, so a delegate that owns its transfer is freed.
class URLConnection : public std::enable_shared_from_this<URLConnection> {
public:
    // A transfer that stalls this long fails; so does one still running this long after its
    // start, however slowly its bytes trickle in (it would otherwise hold one of the few
    // connections Qt keeps per host for as long as the program runs).
    static constexpr int transferTimeoutMs = 30000;
    static int totalDeadlineMs() { return s_totalDeadlineMs; }
    // For tests, which cannot wait half a minute.
    static void setTotalDeadlineMs(int ms) { s_totalDeadlineMs = ms; }

    // Starts the transfer at once. Callbacks arrive on the main thread, never within this call.
    static std::shared_ptr<URLConnection> initWithRequestDelegate(const QNetworkRequest& request,
                                                                  std::shared_ptr<URLConnectionDelegate> delegate);
    ~URLConnection();

    URLConnection(const URLConnection&) = delete;
    URLConnection& operator=(const URLConnection&) = delete;

    // Stops the transfer, and with it the download: none of its later callbacks arrive.
    void cancel();

    bool isRunning() const;
    QUrl url() const { return m_url; }
    // The HTTP status of the answer, 0 until headers have arrived.
    int statusCode() const { return m_statusCode; }

private:
    URLConnection() = default;
    void start(const QNetworkRequest& request);
    void onReadyRead();
    void onFinished();
    void end();

    static inline int s_totalDeadlineMs = transferTimeoutMs;

    QUrl m_url;
    QPointer<QNetworkReply> m_reply;
    // Our own connections to the reply's signals. Only these are cut when the transfer ends:
    // the reply's other connections are how Qt itself stops the download on abort().
    QList<QMetaObject::Connection> m_connections;
    std::shared_ptr<URLConnectionDelegate> m_delegate;
    int m_statusCode = 0;
};

// Reads a whole document synchronously; none when it cannot be read (network failure or an
// HTTP error status). For worker threads: it runs its own event loop and manager per thread.
std::optional<QString> stringWithContentsOfURL(const QUrl& url);
