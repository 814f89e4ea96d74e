/*
 * Reads a registered server from JSON, writes it back and gives the name it is compared by.
 * fromJson checks each member before converting it and throws at the first bad one, so no
 * half-filled source gets out. Only a missing or null id is made up; the other three members must
 * be present.
 */
#include "models/remote_source.h"

#include <limits>

#include <QRandomGenerator>

#include "errors.h"
#include "models/server_url.h"

namespace tarvo {
namespace {

const Json &requiredMember(const Json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end())
        throw TypeError(QStringLiteral("registered server without \"%1\"").arg(QLatin1String(key)));
    return *it;
}

// Being noreturn, it ends the branch that calls it, so the conversion after each type check sees
// only a value that passed.
[[noreturn]] void wrongType(const char *key, const char *expected) {
    throw TypeError(QStringLiteral("registered server: \"%1\" must be %2")
                        .arg(QLatin1String(key), QLatin1String(expected)));
}

} // namespace

RemoteSource RemoteSource::fromJson(const Json &object) {
    if (!object.is_object())
        throw TypeError(QStringLiteral("registered server is not a JSON object"));
    RemoteSource source;
    const auto id = object.find("id");
    if (id == object.end() || id->is_null()) {
        source.id = randomId();
    } else if (id->is_number_integer() && id->get<qint64>() >= std::numeric_limits<int>::min() &&
               id->get<qint64>() <= std::numeric_limits<int>::max()) {
        // The id was compared as 64 bits before this narrowing: 3000000000 is refused, not wrapped
        // to a negative number.
        source.id = static_cast<int>(id->get<qint64>());
    } else {
        wrongType("id", "an integer");
    }
    const Json &baseUrl = requiredMember(object, "baseUrl");
    if (!baseUrl.is_string())
        wrongType("baseUrl", "a string");
    source.baseUrl = jsonString(baseUrl);
    const Json &jwt = requiredMember(object, "jwt");
    if (!jwt.is_string())
        wrongType("jwt", "a string");
    source.jwt = jsonString(jwt);
    const Json &expireAt = requiredMember(object, "expireAt");
    if (!expireAt.is_number_integer())
        wrongType("expireAt", "an integer");
    source.expireAt = expireAt.get<qint64>();
    return source;
}

Json RemoteSource::toMap() const {
    Json object = Json::object();
    object["id"] = id;
    object["baseUrl"] = baseUrl.toStdString();
    object["jwt"] = jwt.toStdString();
    object["expireAt"] = expireAt;
    return object;
}

int RemoteSource::randomId() {
    return static_cast<int>(QRandomGenerator::global()->bounded(1000));
}

// The canonical form is asked for on each call and not kept in the source, so toMap writes baseUrl
// as it stands.
QString RemoteSource::server() const {
    return ServerUrl::canonical(baseUrl);
}

} // namespace tarvo
