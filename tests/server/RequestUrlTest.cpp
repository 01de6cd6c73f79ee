#include "RequestUrl.h"
#include "Handshake.h"
#include "XmlDocument.h"

#include <gtest/gtest.h>

namespace {

// The base URL is taken as typed, a trailing slash and all; the other actions' parameters, and
// texts with delimiters and letters of any script, are seen arriving at the test server.
TEST(RequestUrl, BuildsEachActionAfterTheBaseUrlAsTyped) {
    EXPECT_EQ(RequestUrl::artists("http://host:8080/sonaric/", "tok").toString(),
              "http://host:8080/sonaric//server/xml.server.php?action=artists&auth=tok");
    EXPECT_EQ(RequestUrl::albumSongs("http://h", "", "7").toString(),
              "http://h/server/xml.server.php?action=album_songs&auth=&filter=7");
    EXPECT_EQ(RequestUrl::song("http://h", "t", -12).toString(),
              "http://h/server/xml.server.php?action=song&auth=t&filter=-12");
}

// Shown without its password; everything else as typed, an '@' in the path or query included.
TEST(RequestUrl, AServerNameIsShownWithoutItsPassword) {
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"http://user:secret@host", "http://user@host"},
        {"https://u:p:q@h:8443/x?y=a:b@c#d", "https://u@h:8443/x?y=a:b@c#d"},
        {"http://a:b@c@host/", "http://a@host/"},
        {"http://host:8080/a:b@c", "http://host:8080/a:b@c"},
        {" http://u:p@h ", " http://u@h "},
        {"host:1@x", "host:1@x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RequestUrl::withoutPassword(c.typed), c.shown) << c.typed;
}

// The server checks the passphrase on every sign-in; timestamps past 2038 stay exact.
TEST(Handshake, TheTimestampIsSentWhole) {
    EXPECT_EQ(Handshake::at(4102444800, "k").url("http://h", "u").toString(),
              "http://h/server/xml.server.php?action=handshake&auth=" +
                  Handshake::at(4102444800, "k").passphrase +
                  "&timestamp=4102444800&version=350001&user=u");
}

// The token of a handshake reply: its text, when there is one of a usable length.
TEST(Handshake, OnlyAUsableTokenSignsIn) {
    const struct {
        const char* reply;
        std::optional<QString> token;
    } cases[] = {
        {"<root><auth>abc123</auth></root>", QString("abc123")},
        {"<root><auth>  spaced  </auth></root>", QString("  spaced  ")},
        {"<root><auth></auth></root>", std::nullopt},
        {"<root><auth/></root>", std::nullopt},
        {"<root><error code=\"401\">no</error></root>", std::nullopt},
    };
    for (const auto& c : cases) {
        XmlDocument reply;
        ASSERT_TRUE(reply.loadBytes(c.reply)) << c.reply;
        EXPECT_EQ(Handshake::token(reply), c.token) << c.reply;
    }
    XmlDocument overlong;
    ASSERT_TRUE(overlong.loadBytes("<root><auth>" + QByteArray(2000, 'x') + "</auth></root>"));
    EXPECT_EQ(Handshake::token(overlong), std::nullopt);
}

} // namespace
