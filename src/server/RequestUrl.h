#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>

// Request URLs of the server's XML interface. The base URL is used exactly as the user typed it;
// every parameter value is percent-encoded, so a search for "Rock & Roll" or "#1" reaches the
// server as typed instead of splitting or cutting the query.
class RequestUrl {
public:
    static QUrl handshake(const QString& servername, const QString& passphrase,
                          std::int64_t timestamp, const QString& username);
    static QUrl artists(const QString& servername, const QString& token);
    static QUrl albums(const QString& servername, const QString& token);
    static QUrl albumSongs(const QString& servername, const QString& token, const QString& albumId);
    static QUrl artistSongs(const QString& servername, const QString& token,
                            const QString& artistId);
    static QUrl searchSongs(const QString& servername, const QString& token, const QString& text);
    static QUrl song(const QString& servername, const QString& token, std::int64_t songId);

    static constexpr int ProtocolVersion = 350001;

    // The server name as the user typed it, less a password in it ("http://user:secret@host"
    // shows as "http://user@host"): for showing, never for a request.
    static QString withoutPassword(const QString& servername);

private:
    static QUrl build(const QString& servername, const char* action, const QString& auth,
                      const QString& parameters);
    static QString filter(const QString& value);
};
