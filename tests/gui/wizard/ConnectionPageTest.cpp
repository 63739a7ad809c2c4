// The connection page inside the real frame, over the player's stored
// settings in a redirected HKEY_CURRENT_USER: what is stored is shown, the
// proxy fields follow their boxes, Next waits for a connection type, and
// leaving writes the fields back. The password is compared, never printed.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "res/ResourceIds.h"
#include "settings/ConnectionSettings.h"
#include "tests/gui/wizard/WizardFixture.h"

namespace {

constexpr char StoredPassword[] = "s3cret pass";

class ConnectionPageTest : public WizardTest {
protected:
    HWND control(int id) const { return pageItem(PageConnection, id); }
    bool ticked(int id) const {
        return IsDlgButtonChecked(page(PageConnection), id) == BST_CHECKED;
    }
    void clickBox(int id) { SendMessageA(control(id), BM_CLICK, 0, 0); }
    // Which of the proxy controls are enabled, in the order of ProxyIds.
    std::string enabledProxyControls() const {
        std::string shown;
        for (int id : ProxyIds) shown += enabled(control(id)) ? '1' : '0';
        return shown;
    }
    static void storeProxyWithAuthentication() {
        // The player's installation made the Software key; the settings
        // go below it.
        HKEY software = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &software, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(software);
        ConnectionSettings stored;
        setConnectionDefaults(stored);
        stored.ConnectionType = 1;
        stored.UseWebProxy = 1;
        std::strcpy(stored.WebProxyURL, "proxy.example.net");
        stored.WebProxyPort = 3128;
        stored.UseWebProxyAuth = 1;
        std::strcpy(stored.WebProxyUserName, "anna");
        std::strcpy(stored.WebProxyPassword, StoredPassword);
        saveConnectionSettings(stored);
    }

    // Host and its label, port and its label, the authentication box, then
    // name, password and their labels.
    static constexpr int ProxyIds[] = {
        IDC_CONNECTION_PROXY_ADDRESS,        IDC_CONNECTION_PROXY_ADDRESS_LABEL,
        IDC_CONNECTION_PROXY_PORT,           IDC_CONNECTION_PROXY_PORT_LABEL,
        IDC_CONNECTION_PROXY_AUTH,           IDC_CONNECTION_PROXY_LOGIN,
        IDC_CONNECTION_PROXY_LOGIN_LABEL,    IDC_CONNECTION_PROXY_PASSWORD,
        IDC_CONNECTION_PROXY_PASSWORD_LABEL,
    };
};

TEST_F(ConnectionPageTest, NothingStoredWaitsForAConnectionType) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageFileTypes));
    ASSERT_TRUE(click(IDC_FRAME_NEXT));
    ASSERT_EQ(pageOnShow(), PageConnection);
    EXPECT_EQ(choices_.connection.ConnectionType, -1);
    EXPECT_FALSE(ticked(IDC_CONNECTION_MODEM) || ticked(IDC_CONNECTION_LAN) ||
                 ticked(IDC_CONNECTION_NONE));
    EXPECT_FALSE(enabled(button(IDC_FRAME_NEXT)));
    EXPECT_EQ(enabledProxyControls(), "000000000");
    EXPECT_EQ(textOf(control(IDC_CONNECTION_PROXY_PORT)), "8080");

    clickBox(IDC_CONNECTION_LAN);
    EXPECT_TRUE(enabled(button(IDC_FRAME_NEXT)));
    EXPECT_EQ(enabledProxyControls(), "000000000");
    ASSERT_TRUE(click(IDC_FRAME_NEXT));
    EXPECT_EQ(choices_.connection.ConnectionType, 1);
    EXPECT_EQ(choices_.connection.UseWebProxy, 0);
    EXPECT_EQ(choices_.connection.WebProxyPort, 8080u);
}

TEST_F(ConnectionPageTest, StoredProxyWithAuthenticationIsShownAndEnabled) {
    storeProxyWithAuthentication();
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageConnection));
    EXPECT_TRUE(ticked(IDC_CONNECTION_LAN));
    EXPECT_TRUE(enabled(button(IDC_FRAME_NEXT)));
    EXPECT_TRUE(ticked(IDC_CONNECTION_USE_PROXY));
    EXPECT_TRUE(ticked(IDC_CONNECTION_PROXY_AUTH));
    EXPECT_EQ(textOf(control(IDC_CONNECTION_PROXY_ADDRESS)),
              "proxy.example.net");
    EXPECT_EQ(textOf(control(IDC_CONNECTION_PROXY_PORT)), "3128");
    EXPECT_EQ(textOf(control(IDC_CONNECTION_PROXY_LOGIN)), "anna");
    // The player's scramble does not give every password back as typed:
    // the page shows what loading gives.
    ConnectionSettings loaded;
    loadConnectionSettings(loaded);
    const std::string password = loaded.WebProxyPassword;
    EXPECT_FALSE(password.empty());
    EXPECT_TRUE(textOf(control(IDC_CONNECTION_PROXY_PASSWORD)) == password);
    EXPECT_EQ(enabledProxyControls(), "111111111");

    // Without the proxy, name and password go too, though the
    // authentication box keeps its tick.
    clickBox(IDC_CONNECTION_USE_PROXY);
    EXPECT_EQ(enabledProxyControls(), "000000000");
    EXPECT_TRUE(ticked(IDC_CONNECTION_PROXY_AUTH));
    clickBox(IDC_CONNECTION_USE_PROXY);
    EXPECT_EQ(enabledProxyControls(), "111111111");
    clickBox(IDC_CONNECTION_PROXY_AUTH);
    EXPECT_EQ(enabledProxyControls(), "111110000");
    clickBox(IDC_CONNECTION_PROXY_AUTH);
    clickBox(IDC_CONNECTION_USE_PROXY);

    // The texts are taken from disabled boxes as well; an empty port is 0.
    SetWindowTextA(control(IDC_CONNECTION_PROXY_PORT), "");
    SetWindowTextA(control(IDC_CONNECTION_PROXY_LOGIN), "bert");
    ASSERT_TRUE(click(IDC_FRAME_NEXT));
    const ConnectionSettings& left = choices_.connection;
    EXPECT_EQ(left.ConnectionType, 1);
    EXPECT_EQ(left.UseWebProxy, 0);
    EXPECT_EQ(left.UseWebProxyAuth, 0);
    EXPECT_STREQ(left.WebProxyURL, "proxy.example.net");
    EXPECT_EQ(left.WebProxyPort, 0u);
    EXPECT_STREQ(left.WebProxyUserName, "bert");
    EXPECT_TRUE(left.WebProxyPassword == password);
}

TEST_F(ConnectionPageTest, GoingBackBeforeATypeStoresNoConnection) {
    ASSERT_NE(createFrame(), nullptr);
    ASSERT_TRUE(walkTo(PageFileTypes));
    ASSERT_TRUE(click(IDC_FRAME_NEXT));
    ASSERT_FALSE(enabled(button(IDC_FRAME_NEXT)));

    ASSERT_TRUE(click(IDC_FRAME_PREVIOUS));
    EXPECT_EQ(choices_.connection.ConnectionType, 2);
    // The page before must not be left with Next disabled.
    EXPECT_EQ(pageOnShow(), PageFileTypes);
    EXPECT_TRUE(enabled(button(IDC_FRAME_NEXT)));

    ASSERT_TRUE(click(IDC_FRAME_NEXT));
    EXPECT_EQ(pageOnShow(), PageConnection);
    EXPECT_TRUE(ticked(IDC_CONNECTION_NONE));
    EXPECT_TRUE(enabled(button(IDC_FRAME_NEXT)));
}

}  // namespace
