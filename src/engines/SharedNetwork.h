#pragma once

class QNetworkAccessManager;

// The program's one network access manager, made on first use on the main thread and
// kept for the life of the application. It keeps no cookies and no cache, and follows
// no redirect by itself (ApiTransfer decides which ones to follow).
class SharedNetwork
{
public:
    static QNetworkAccessManager *manager();
};
