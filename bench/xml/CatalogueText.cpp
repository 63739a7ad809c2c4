/*
 * Builds a synthetic translation catalogue as one string and derives a second text from it without
 * the leading entity line. Both functions work from the same constant, so the text that is put in
 * front is exactly the text that is later looked for and cut off.
 */
#include "CatalogueText.h"

namespace {

const char kDeclaration[] = "<!ENTITY nl \"&#0d;\"!>\r\n";

}  // namespace

std::string makeCatalogue(int items) {
    std::string out = kDeclaration;
    out +=
        "<translation>\r\n"
        "\t<language>Deutsch</language>\r\n"
        "\t<resource>german</resource>\r\n"
        "\t<help>help_de</help>\r\n"
        "\t<license>/res/license_german</license>\r\n";
    for (int i = 0; i < items; ++i) {
        // The running number keeps each key unique while the screens repeat: item 10 becomes
        // installer/screen1/text_10.
        std::string key = "installer/screen" + std::to_string(i % 9) +
                          "/text_" + std::to_string(i);
        out += "\t<item name=\"" + key + "\"";
        // Of every ten items, one is CDATA, one self-closing, one multi-line, one empty and six
        // plain text with references.
        switch (i % 10) {
        case 0:
            out += "><![CDATA[<b>Willkommen</b> bei Lyrenta, Schritt " +
                   std::to_string(i) + " &amp; mehr]]></item>\r\n";
            break;
        case 3: out += "/>\r\n"; break;
        case 5:
            out +=
                ">\tZielverzeichnis:\r\n\t\tC:\\Programme\\Lyrenta&nl;"
                "\tVerkn&uuml;pfungen: Desktop, Startmen&uuml;\r\n</item>\r\n";
            break;
        case 7: out += "></item>\r\n"; break;
        default:
            out +=
                ">Weiter &gt; oder &lt; zur&uuml;ck: Gr&uuml;&szlig;e "
                "f&uuml;r Text Nummer " +
                std::to_string(i) + ".&nl;Bitte w&auml;hlen.</item>\r\n";
            break;
        }
    }
    out += "</translation>\r\n";
    return out;
}

std::string withoutEntityDeclaration(const std::string& catalogue) {
    const std::string declaration = kDeclaration;
    // Text that does not start with the declaration, or is shorter than it, compares unequal and
    // comes back unchanged.
    if (catalogue.compare(0, declaration.size(), declaration) == 0) {
        return catalogue.substr(declaration.size());
    }
    return catalogue;
}
