// Playlists saved, opened and remembered, against the test server with real playback.
#include "AddSongsCommand.h"
#include "AppFixture.h"
#include "PlaylistFile.h"
#include "PlaylistKeeper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifndef _WIN32
#include "FileSizeLimit.h"
#endif

namespace {

class PlaylistFiles : public AppFixture {
protected:
    QTemporaryDir folder;
    const QString path = folder.filePath("evening.xspf");

    void SetUp() override {
        appData.writeSettings(settingsText("1"));
        openLibrary();
    }
    static QByteArray bytesOf(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeBytes(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A playlist of these songs on the test server, as this program writes it.
    QByteArray playlistOf(std::initializer_list<std::int64_t> ids, const QString& on = {}) {
        SavedPlaylist playlist;
        playlist.server = on.isEmpty() ? server.url() : on;
        for (std::int64_t id : ids)
            playlist.entries.push_back({id, "t", "a", "b"});
        return PlaylistFile::serialize(playlist);
    }
    QStringList titles() { return player().playlist().titles(); }
    QString remembered() { return SettingsFile::folderPath() + "/playlist.xspf"; }
};

// Saved, cleared and opened again: the same playlist, by the server's own answers to a `song`
// request each. The file names the server, never the token, the password or a stream address;
// opening adds after what the playlist holds.
TEST_F(PlaylistFiles, SavedClearedAndOpenedIsTheSamePlaylist) {
    server->setSongFields({{}, "Dawn & <Dusk>", {}, {}});
    for (std::int64_t id : {3, 1, 2})
        addSong(id);
    app->savePlaylist(path);
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
    EXPECT_EQ(status(), "Playlist saved");
    const QByteArray file = bytesOf(path);
    EXPECT_TRUE(file.contains("<identifier>3</identifier><title>Dawn &amp; &lt;Dusk&gt;</title>"))
        << file.constData();
    EXPECT_TRUE(file.contains(server.url().toUtf8()));
    for (const QString& secret : {app->session().authToken, app->session().hashKey,
                                  QStringLiteral("auth="), QStringLiteral("/play/")})
        EXPECT_FALSE(file.contains(secret.toUtf8())) << secret.toStdString();

    app->player().clear();
    // The server's answers now, not the file's texts, make the lines.
    server->setSongFields({});
    addSong(4);
    server->clearRequests();
    app->openPlaylist(path);
    settle();
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
    EXPECT_EQ(titles(), (QStringList{"Rock & Roll #1", "Dusk", "Dawn", "Noon"}));
    QStringList asked;
    for (const auto& request : server.requestsOf("song"))
        asked << QString::fromStdString(request.parameters.at("filter"));
    asked.sort();
    EXPECT_EQ(asked, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(status(), AddSongsCommand::addedText(3));
    expectInStep();
}

// Songs the server no longer has are counted and the rest added; a file for another server is
// refused, naming both.
TEST_F(PlaylistFiles, MissingSongsAreCountedAndAnotherServersFileRefused) {
    writeBytes(path, playlistOf({1, 999, 2, 998}));
    app->openPlaylist(path);
    settle();
    EXPECT_EQ(titles(), (QStringList{"Dawn", "Noon"}));
    EXPECT_EQ(reports, QStringList{AddSongsCommand::missingText(2, 4)});
    EXPECT_EQ(status(), AddSongsCommand::addedText(2));

    reports.clear();
    server->clearRequests();
    writeBytes(path, playlistOf({3}, "http://elsewhere.example/sonaric/"));
    app->openPlaylist(path);
    settle();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("http://elsewhere.example/sonaric") &&
                reports[0].contains(server.url()))
        << reports[0].toStdString();
    EXPECT_TRUE(server->requests().empty());
    EXPECT_EQ(titles().size(), 2);
}

// Whatever is no playlist of this program's, broken or hostile, is refused with a reason and
// changes nothing: no request, no line, nothing of the settings file.
TEST_F(PlaylistFiles, HostileFilesAreRefusedAndChangeNothing) {
    const QByteArray head = "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">";
    const QByteArray named =
        "<meta rel=\"urn:x-sonaric-client:server\">" + server.url().toUtf8() + "</meta>";
    QByteArray deep = head + named;
    for (int i = 0; i < 20000; ++i)
        deep += "<a>";
    QByteArray many = head + named + "<trackList>";
    for (std::size_t i = 0; i <= PlaylistFile::MaxEntries; ++i)
        many += "<track><identifier>1</identifier></track>";
    many += "</trackList></playlist>";
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE playlist [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>" +
        head + named + "<title>&b;</title></playlist>";
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
    } files[] = {
        {"text", "just some words", "It is not XML."},
        {"another format", "<playlist><trackList/></playlist>", "It is not an XSPF playlist."},
        {"a document type and entities", laughs, "document type declaration"},
        {"an entity never declared",
         head + named +
             "<trackList><track><identifier>1</identifier><title>&x;</title></track>"
             "</trackList></playlist>",
         "It is not XML."},
        {"deep nesting", deep, "nested more deeply"},
        {"too many songs", many, PlaylistFile::tooManyEntries()},
        {"too large", QByteArray(PlaylistFile::MaximumBytes + 1, ' '), "larger than 4 MB"},
        {"a song without an id",
         head + named + "<trackList><track><title>x</title></track></trackList></playlist>",
         "entry 1 has no song id"},
        {"no server", head + "<trackList/></playlist>", "which server"},
        {"a server that is no web address",
         head + "<meta rel=\"urn:x-sonaric-client:server\">javascript:alert(1)</meta></playlist>",
         "which server"},
    };
    addSong(1);
    const QByteArray settings = appData.settingsBytes();
    server->clearRequests();
    for (const auto& file : files) {
        reports.clear();
        writeBytes(path, file.bytes);
        app->openPlaylist(path);
        settle();
        ASSERT_EQ(reports.size(), 1) << file.name;
        EXPECT_TRUE(reports[0].contains(file.reason) &&
                    reports[0].contains(QDir::toNativeSeparators(path)))
            << file.name << ": " << reports[0].toStdString();
        EXPECT_EQ(titles(), QStringList{"Dawn"}) << file.name;
    }
    reports.clear();
    app->openPlaylist(folder.path());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("not a regular file")) << reports[0].toStdString();
    EXPECT_TRUE(server->requests().empty());
    EXPECT_EQ(appData.settingsBytes(), settings);
}

#ifndef _WIN32
// A save that cannot be made whole leaves the file before it as it was and says why: a full disk
// (the file size limit stands in for it, since root writes anywhere) and a folder nobody may
// write to.
TEST_F(PlaylistFiles, AFailedSaveKeepsTheFileBeforeIt) {
    addSong(1);
    app->savePlaylist(path);
    const QByteArray saved = bytesOf(path);
    for (std::int64_t id : {2, 3, 4})
        addSong(id);
    {
        const FileSizeLimit limit(static_cast<rlim_t>(saved.size()));
        app->savePlaylist(path);
    }
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith("The playlist could not be saved to " + path))
        << reports[0].toStdString();
    EXPECT_EQ(bytesOf(path), saved);
    // /proc takes no new files, whoever asks.
    app->savePlaylist("/proc/evening.xspf");
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[1].startsWith("The playlist could not be saved to /proc/evening.xspf"));
}
#endif

// Remembered across two runs of the application object: the playlist, its current entry, repeat
// and shuffle come back after the first refresh, through the same requests as an open, without
// playing, auto-play or not; the settings file stays as it was. Off, the file goes.
TEST_F(PlaylistFiles, ARememberedPlaylistComesBackInTheNextRun) {
    appData.writeSettings(settingsText("1", "demo", "1"));
    const QByteArray settings = appData.settingsBytes();
    EXPECT_FALSE(app->remembersPlaylist());
    for (std::int64_t id : {2, 1, 3})
        addSong(id);
    app->setRememberPlaylist(true);
    app->player().jumpTo(1);
    ASSERT_TRUE(eventually([&] { return player().playbackState() == PlaybackState::Playing; }));
    app->player().stop();
    app->player().setRepeat(RepeatMode::All);
    app->player().setShuffled(true);
    app->player().moveLine(2, 0);
    app.reset();
    ASSERT_TRUE(QFile::exists(remembered()));

    makeApp();
    app->loadSettings();
    EXPECT_TRUE(app->remembersPlaylist());
    server->clearRequests();
    settle();
    ASSERT_TRUE(eventually([&] { return app->player().count() == 3 && !app->isBusy(); }));
    EXPECT_EQ(titles(), (QStringList{"Dusk", "Noon", "Dawn"}));
    EXPECT_EQ(player().currentIndex(), 2);
    EXPECT_EQ(player().repeat(), RepeatMode::All);
    EXPECT_TRUE(player().isShuffled());
    letThePlayerCatchUp();
    EXPECT_EQ(player().playbackState(), PlaybackState::Stopped);
    EXPECT_EQ(server.requestsOf("song").size(), 3u);
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
    EXPECT_EQ(appData.settingsBytes(), settings);

    app->setRememberPlaylist(false);
    EXPECT_FALSE(QFile::exists(remembered()));
}

TEST(PlaylistFile, NamesAServerWithoutUserInfoOrTrailingSlash) {
    EXPECT_EQ(PlaylistFile::serverName("http://ann:secret@Music.Example:8080/sonaric/"),
              "http://music.example:8080/sonaric");
    EXPECT_EQ(PlaylistFile::serverName("https://music.example"), "https://music.example");
}

} // namespace
