#pragma once

class QNetworkAccessManager;
class QUrl;

// The program's one network access manager, made on first use on the main thread and
// kept for the life of the application. It keeps no cookies and no cache, and follows
// no redirect by itself (ApiTransfer decides which ones to follow).
class SharedNetwork
{
public:
    static QNetworkAccessManager *manager();
    // Opens the connection a request to this address would use (TCP, and TLS for
    // https), so the request that follows pays no set-up. Plain http only to this
    // computer; any other address is left alone.
    static void preconnect(const QUrl &base);
};
