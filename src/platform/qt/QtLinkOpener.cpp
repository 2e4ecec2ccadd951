/*
 * Checks the given UTF-8 text strictly as a URL and gives it to the desktop's default handler only
 * when it is valid, names a host and uses http or https; otherwise it logs and returns false.
 */
#include "platform/qt/QtLinkOpener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <cstdio>

namespace plimbo::platform::qt {

bool QtLinkOpener::openLink(std::string_view url) {
    const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())),
                      QUrl::StrictMode);
    const QString scheme = parsed.scheme();
    // A URL with no host, such as "https:foo", is refused here even though its scheme would pass.
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        std::fprintf(stderr, "Link not opened: not a valid http or https URL\n");
        return false;
    }
    return QDesktopServices::openUrl(parsed);
}

}  // namespace plimbo::platform::qt
