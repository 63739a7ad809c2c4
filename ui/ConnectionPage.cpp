/*
 * Moves the connection settings between the wizard's record and the dialog's controls. onInit
 * fills the record, onActivate copies it into the controls, and onLeave copies the controls back.
 * In between, clicks change only the controls: onCommand greys or enables the proxy fields and
 * releases the Next button, while the record stays untouched until the page is left.
 */
#include "ui/ConnectionPage.h"

#include <string>
#include <cstdlib>

#include "core/TemplateFormat.h"
#include "install/SetupContext.h"
#include "lang/Keys.h"
#include "res/ResourceIds.h"
#include "settings/ConnectionSettings.h"

namespace {

struct TextItem {
    int id;
    const char* key;
};

// Pairs each label, button and group box with its catalog key; onActivate looks the texts up at
// every showing. A new fixed text needs only a row here.
const TextItem PageTexts[] = {
    {IDC_CONNECTION_GROUP, KeyScreen5Part1},
    {IDC_CONNECTION_PART2, KeyScreen5Part2},
    {IDC_CONNECTION_MODEM, KeyScreen5ConnectModem},
    {IDC_CONNECTION_LAN, KeyScreen5ConnectLan},
    {IDC_CONNECTION_NONE, KeyScreen5ConnectNotAtAll},
    {IDC_CONNECTION_USE_PROXY, KeyScreen5UseProxy},
    {IDC_CONNECTION_PROXY_ADDRESS_LABEL, KeyScreen5ProxyAddress},
    {IDC_CONNECTION_PROXY_PORT_LABEL, KeyScreen5ProxyPort},
    {IDC_CONNECTION_PROXY_AUTH, KeyScreen5ProxySecurity},
    {IDC_CONNECTION_PROXY_LOGIN_LABEL, KeyScreen5ProxyLogin},
    {IDC_CONNECTION_PROXY_PASSWORD_LABEL, KeyScreen5ProxyPassword},
};

// These numbers are the values held in ConnectionType. ConnectionNotChosen can only come in with
// the record, since onLeave always stores one of the other three.
enum ConnectionTypeValue : int32_t {
    ConnectionNotChosen = -1,
    ConnectionModem = 0,
    ConnectionLan = 1,
    ConnectionNone = 2,
};

// The use-proxy box is in neither list, because it must stay clickable to switch the others back
// on. The authentication box is listed here, so it follows the proxy box alone.
const int ProxyItems[] = {
    IDC_CONNECTION_PROXY_ADDRESS, IDC_CONNECTION_PROXY_ADDRESS_LABEL,
    IDC_CONNECTION_PROXY_PORT,    IDC_CONNECTION_PROXY_PORT_LABEL,
    IDC_CONNECTION_PROXY_AUTH,
};
const int AuthenticationItems[] = {
    IDC_CONNECTION_PROXY_LOGIN,
    IDC_CONNECTION_PROXY_LOGIN_LABEL,
    IDC_CONNECTION_PROXY_PASSWORD,
    IDC_CONNECTION_PROXY_PASSWORD_LABEL,
};

}  // namespace

ConnectionPage::ConnectionPage(InstallChoices& choices,
                               const SetupContext& context)
    : WizardPage(choices, context) {}

bool ConnectionPage::onInit() {
    // Once, when the frame makes its pages: what the player stored is the
    // starting point, and later activations show what the user changed.
    loadConnectionSettings(choices().connection);
    return true;
}

void ConnectionPage::onActivate() {
    const ConnectionSettings& settings = choices().connection;
    for (const TextItem& entry : PageTexts)
        setItemText(entry.id, catalogText(context().catalog, entry.key));

    // Each button is set by its own comparison, so a type that matches none of them, such as -1,
    // leaves all three unticked.
    CheckDlgButton(window(), IDC_CONNECTION_MODEM,
                   settings.ConnectionType == ConnectionModem);
    CheckDlgButton(window(), IDC_CONNECTION_LAN,
                   settings.ConnectionType == ConnectionLan);
    CheckDlgButton(window(), IDC_CONNECTION_NONE,
                   settings.ConnectionType == ConnectionNone);
    // Next stays disabled until onCommand sees a click on one of the three type buttons.
    if (settings.ConnectionType == ConnectionNotChosen)
        enableWizard(WizardEnableNextOnly, false);

    CheckDlgButton(window(), IDC_CONNECTION_USE_PROXY,
                   settings.UseWebProxy != 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window(), IDC_CONNECTION_PROXY_AUTH,
                   settings.UseWebProxyAuth != 0 ? BST_CHECKED : BST_UNCHECKED);

    setItemText(IDC_CONNECTION_PROXY_ADDRESS, settings.WebProxyURL);
    std::string port;
    appendDecimal(&port, settings.WebProxyPort);
    setItemText(IDC_CONNECTION_PROXY_PORT, port.c_str());
    setItemText(IDC_CONNECTION_PROXY_LOGIN, settings.WebProxyUserName);
    setItemText(IDC_CONNECTION_PROXY_PASSWORD, settings.WebProxyPassword);

    // The record decides the first enabling; after that onCommand repeats the rule from the boxes
    // themselves.
    applyEnablingRule(settings.UseWebProxy != 0, settings.UseWebProxyAuth != 0);
}

// Only the enabled state changes, texts and ticks are kept. With the proxy box off and the
// authentication box still ticked, all the fields are greyed; ticking the proxy box again brings
// back the login fields too.
void ConnectionPage::applyEnablingRule(bool useProxy, bool useAuthentication) {
    for (int id : ProxyItems) EnableWindow(item(id), useProxy);
    for (int id : AuthenticationItems)
        EnableWindow(item(id), useProxy && useAuthentication);
}

bool ConnectionPage::ticked(int id) const {
    return IsDlgButtonChecked(window(), id) == BST_CHECKED;
}

bool ConnectionPage::onCommand(int id, int code, HWND control) {
    // Edit controls also report through here with their own notification codes, such as a changed
    // text; those are left unhandled.
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDC_CONNECTION_USE_PROXY:
    case IDC_CONNECTION_PROXY_AUTH:
        // Both boxes are read whichever was clicked, since the login fields depend on the two
        // together.
        applyEnablingRule(ticked(IDC_CONNECTION_USE_PROXY),
                          ticked(IDC_CONNECTION_PROXY_AUTH));
        return true;
    case IDC_CONNECTION_MODEM:
    case IDC_CONNECTION_LAN:
    case IDC_CONNECTION_NONE:
        enableWizard(WizardEnableNextOnly, true);
        return true;
    default: return false;
    }
}

void ConnectionPage::readText(int id, char* field, int size) const {
    // Ending the string first means a failed read leaves an empty field, not the previous setting.
    // The size counts the closing NUL, so a longer text is cut to size - 1 characters.
    field[0] = '\0';
    GetDlgItemTextA(window(), id, field, size);
}

bool ConnectionPage::onLeave() {
    ConnectionSettings& settings = choices().connection;
    // Leaving backwards before a type is chosen stores "no connection".
    if (ticked(IDC_CONNECTION_MODEM))
        settings.ConnectionType = ConnectionModem;
    else if (ticked(IDC_CONNECTION_LAN))
        settings.ConnectionType = ConnectionLan;
    else
        settings.ConnectionType = ConnectionNone;
    const bool useProxy = ticked(IDC_CONNECTION_USE_PROXY);
    settings.UseWebProxy = useProxy ? 1 : 0;
    // Authentication is stored only together with the proxy: a ticked box under an unticked proxy
    // box is saved as 0, and the next activation shows it unticked.
    settings.UseWebProxyAuth =
        useProxy && ticked(IDC_CONNECTION_PROXY_AUTH) ? 1 : 0;

    // The texts are taken whether or not their boxes are enabled.
    readText(IDC_CONNECTION_PROXY_ADDRESS, settings.WebProxyURL,
             int(sizeof settings.WebProxyURL));
    char port[16] = {};
    GetDlgItemTextA(window(), IDC_CONNECTION_PROXY_PORT, port, sizeof port);
    // Conversion stops at the first character that is not a digit, so "8080x" gives 8080, and an
    // empty box gives 0.
    settings.WebProxyPort = uint32_t(std::strtoul(port, nullptr, 10));
    readText(IDC_CONNECTION_PROXY_LOGIN, settings.WebProxyUserName,
             int(sizeof settings.WebProxyUserName));
    readText(IDC_CONNECTION_PROXY_PASSWORD, settings.WebProxyPassword,
             int(sizeof settings.WebProxyPassword));
    // Going back before a type was chosen leaves Next disabled; the page
    // shown next must not inherit that.
    enableWizard(WizardEnableNextOnly, true);
    return true;
}
