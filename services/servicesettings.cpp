#include "services/servicesettings.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSettings>
#include <QtDebug>
#include <QtGlobal>

namespace {

QString environmentValue(const char* name)
{
    return qEnvironmentVariable(name).trimmed();
}

QString storedValue(const QString& key)
{
    return QSettings().value(key).toString().trimmed();
}

bool isLoopbackHost(const QString& host)
{
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           QHostAddress(host).isLoopback();
}

// The application id and the AI key travel with every request: in clear text only to this machine.
bool isSecureEnough(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

// Null when the text is not an absolute https URL, or an http URL of this machine, so the caller
// can fall back.
QUrl serviceBaseUrl(const QString& text, const char* source)
{
    if (text.isEmpty()) {
        return {};
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !isSecureEnough(url)) {
        qWarning() << "Ignoring service URL from" << source << "that is not http(s):" << text;
        return {};
    }
    // Credentials or a query in the base would leak into every request; the base is a location.
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QUrl resolveUrl(const char* environmentName, const QString& settingsKey, const char* fallback)
{
    QUrl url = serviceBaseUrl(environmentValue(environmentName), environmentName);
    if (url.isEmpty()) {
        url = serviceBaseUrl(storedValue(settingsKey), "settings");
    }
    return url.isEmpty() ? QUrl(QString::fromLatin1(fallback)) : url;
}

} // namespace

QUrl statsApiBaseUrl(const char* publicHost)
{
    return resolveUrl("TARNWICK_WG_API_URL", QStringLiteral("services/wgApiUrl"), publicHost);
}

QUrl aiApiBaseUrl()
{
    return resolveUrl("TARNWICK_AI_API_URL", QStringLiteral("services/aiApiUrl"),
                      servicesettings::kDefaultAiApiUrl);
}

QString aiModelName()
{
    QString model = environmentValue("TARNWICK_AI_MODEL");
    if (model.isEmpty()) {
        model = storedValue(QStringLiteral("services/aiModel"));
    }
    // The name becomes a segment of the request path: a '/', '?' or '%' would send the key
    // elsewhere.
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9._-]+$"));
    if (!model.isEmpty() && !safeName.match(model).hasMatch()) {
        qWarning() << "Ignoring AI model name with characters other than letters, digits, '.', "
                      "'_' and '-':"
                   << model;
        model.clear();
    }
    return model.isEmpty() ? QString::fromLatin1(servicesettings::kDefaultAiModel) : model;
}

std::chrono::milliseconds serviceRequestTimeout()
{
    for (const QString& text : {environmentValue("TARNWICK_REQUEST_TIMEOUT_MS"),
                                storedValue(QStringLiteral("services/requestTimeoutMs"))}) {
        bool ok = false;
        const int value = text.toInt(&ok);
        if (ok && value > 0) {
            return std::chrono::milliseconds(value);
        }
    }
    return std::chrono::milliseconds(servicesettings::kDefaultRequestTimeoutMs);
}

QUrl serviceUrl(const QUrl& base, const QString& path)
{
    QUrl url = base;
    QString prefix = base.path();
    while (prefix.endsWith('/')) {
        prefix.chop(1);
    }
    url.setPath(prefix + path);
    return url;
}
