#include "platform/LibsecretStore.h"

#include "platform/Log.h"

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <libsecret/secret.h>

#include <memory>
#include <mutex>
#include <type_traits>

#include <dlfcn.h>

namespace {

// libsecret, and the GObject libraries under it, are opened on first use (on a
// worker) rather than linked in: linked, they would add their relocations,
// and a place in every symbol search, to each launch before the first line of main.
// Every function used, each found by its own name.
#define BRINDLARK_LIBSECRET_FUNCTIONS(X) \
    X(secret_service_get_sync) \
    X(secret_service_search_sync) \
    X(secret_item_get_locked) \
    X(secret_item_get_modified) \
    X(secret_item_get_secret) \
    X(secret_value_get) \
    X(secret_value_new) \
    X(secret_value_unref) \
    X(secret_collection_for_alias_sync) \
    X(secret_collection_get_locked) \
    X(secret_item_create_sync) \
    X(secret_item_delete_sync) \
    X(g_object_unref) \
    X(g_dbus_proxy_get_object_path) \
    X(g_error_free) \
    X(g_list_free_full) \
    X(g_hash_table_new) \
    X(g_hash_table_insert) \
    X(g_hash_table_unref) \
    X(g_str_hash) \
    X(g_str_equal) \
    X(g_strcmp0) \
    X(g_main_context_new) \
    X(g_main_context_push_thread_default) \
    X(g_main_context_iteration) \
    X(g_main_context_pop_thread_default) \
    X(g_main_context_unref)

struct Libsecret
{
    bool available = false;
    QByteArray problem; // why not, when not available
#define BRINDLARK_LIBSECRET_FIELD(name) decltype(&::name) name = nullptr;
    BRINDLARK_LIBSECRET_FUNCTIONS(BRINDLARK_LIBSECRET_FIELD)
#undef BRINDLARK_LIBSECRET_FIELD
};

Libsecret loadLibsecret()
{
    Libsecret loaded;
    void *handle = ::dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        loaded.problem = ::dlerror();
        return loaded;
    }
    // Symbols of the libraries libsecret itself needs are found through its handle too.
    const auto found = [handle](auto &function, const char *name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
        return function != nullptr;
    };
#define BRINDLARK_LIBSECRET_FIND(name) &&found(loaded.name, #name)
    loaded.available = true BRINDLARK_LIBSECRET_FUNCTIONS(BRINDLARK_LIBSECRET_FIND);
#undef BRINDLARK_LIBSECRET_FIND
    if (!loaded.available)
        loaded.problem = "a function is missing from it";
    return loaded;
}

// Loaded once, by whichever thread asks first; never unloaded.
const Libsecret &lib()
{
    static const Libsecret loaded = loadLibsecret();
    return loaded;
}

const Logger &secretsLogger()
{
    static const Logger logger(QStringLiteral("secrets"));
    return logger;
}

// Items are told apart by {service, account} alone, so items written by other tools
// with the same attributes are the same items.
const SecretSchema *schema()
{
    static const SecretSchema brindlarkSchema = {
        "app.brindlark.Secret",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SecretSchemaAttributeType(0)},
        },
    };
    return &brindlarkSchema;
}

struct GObjectUnref
{
    void operator()(gpointer object) const { lib().g_object_unref(object); }
};
template<typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct ErrorFree
{
    void operator()(GError *error) const { lib().g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct ItemListFree
{
    void operator()(GList *list) const { lib().g_list_free_full(list, lib().g_object_unref); }
};
using ItemList = std::unique_ptr<GList, ItemListFree>;

struct HashTableUnref
{
    void operator()(GHashTable *table) const { lib().g_hash_table_unref(table); }
};

struct ValueUnref
{
    void operator()(SecretValue *value) const { lib().secret_value_unref(value); }
};

// The attributes of one item; the table borrows the byte arrays, which must outlive it.
class Attributes
{
public:
    explicit Attributes(const QString &account)
        : m_service(SecretStore::service)
        , m_account(account.toUtf8())
        , m_table(lib().g_hash_table_new(lib().g_str_hash, lib().g_str_equal))
    {
        lib().g_hash_table_insert(m_table.get(), gpointer("service"), m_service.data());
        lib().g_hash_table_insert(m_table.get(), gpointer("account"), m_account.data());
    }
    GHashTable *table() const { return m_table.get(); }

private:
    QByteArray m_service;
    QByteArray m_account;
    std::unique_ptr<GHashTable, HashTableUnref> m_table;
};

void logFailure(const char *step, const QString &account, const QString &why)
{
    secretsLogger().error(QStringLiteral("secret store: %1 failed for %2: %3"),
                          {Logger::pub(step), Logger::pub(account), Logger::pub(why)});
}

void logFailure(const char *step, const QString &account, const GError *error)
{
    logFailure(step, account, error ? QString::fromUtf8(error->message) : QStringLiteral("no answer"));
}

// Whether libsecret could be opened; said in the log once when not.
bool libraryAvailable()
{
    if (lib().available)
        return true;
    static std::once_flag told;
    std::call_once(told, [] {
        secretsLogger().error(QStringLiteral("secret store: libsecret could not be loaded: %1"),
                              {Logger::pub(QString::fromLocal8Bit(lib().problem))});
    });
    return false;
}

// The desktop's Secret Service with an open session, or null (logged).
SecretService *serviceFor(const QString &account)
{
    if (!libraryAvailable())
        return nullptr;
    GError *raw = nullptr;
    SecretService *service = lib().secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw);
    ErrorPtr error(raw);
    if (!service)
        logFailure("connecting", account, error.get());
    return service;
}

// Every item with the account's attributes, across collections, locked ones included
// (their secrets not loaded: nothing here unlocks).
std::optional<ItemList> search(SecretService *service, const QString &account, bool loadSecrets)
{
    const Attributes attributes(account);
    GError *raw = nullptr;
    const auto flags = SecretSearchFlags(SECRET_SEARCH_ALL | (loadSecrets ? SECRET_SEARCH_LOAD_SECRETS : 0));
    GList *items = lib().secret_service_search_sync(service, schema(), attributes.table(), flags, nullptr, &raw);
    ErrorPtr error(raw);
    if (error) {
        lib().g_list_free_full(items, lib().g_object_unref);
        logFailure("searching", account, error.get());
        return std::nullopt;
    }
    return ItemList(items);
}

enum class DefaultCollection { Unlocked, Locked, Missing, Failed };

DefaultCollection defaultCollection(SecretService *service, const QString &account,
                                    GObjectPtr<SecretCollection> *collection = nullptr)
{
    GError *raw = nullptr;
    GObjectPtr<SecretCollection> found(
        lib().secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw));
    ErrorPtr error(raw);
    if (error) {
        logFailure("finding the default collection", account, error.get());
        return DefaultCollection::Failed;
    }
    if (!found)
        return DefaultCollection::Missing;
    const bool locked = lib().secret_collection_get_locked(found.get());
    if (collection)
        *collection = std::move(found);
    return locked ? DefaultCollection::Locked : DefaultCollection::Unlocked;
}

// The answer when a search found no unlocked item of the account. A locked collection
// may hide its items from a search: only an unlocked (or missing) default collection
// can answer "not there".
SecretStore::Status notThereUnlessLocked(SecretService *service, const QString &account)
{
    switch (defaultCollection(service, account)) {
    case DefaultCollection::Unlocked:
    case DefaultCollection::Missing:
        return SecretStore::Status::NotFound;
    case DefaultCollection::Locked:
    case DefaultCollection::Failed:
        break;
    }
    return SecretStore::Status::Unavailable;
}

// A proxy libsecret lets go hands the clean-up of its D-Bus signal subscriptions to
// the main context that was the thread's default when it subscribed, as idle
// callbacks. A worker's default context is never run, so those would be lost with
// the thread: the worker subscribes on a context of its own and runs it dry before
// it ends.
class WorkerMainContext
{
public:
    // Without libsecret nothing subscribes, and there is no GLib to ask.
    WorkerMainContext()
        : m_context(lib().available ? lib().g_main_context_new() : nullptr)
    {
        if (m_context)
            lib().g_main_context_push_thread_default(m_context);
    }
    ~WorkerMainContext()
    {
        if (!m_context)
            return;
        while (lib().g_main_context_iteration(m_context, FALSE)) {
        }
        lib().g_main_context_pop_thread_default(m_context);
        lib().g_main_context_unref(m_context);
    }
    WorkerMainContext(const WorkerMainContext &) = delete;
    WorkerMainContext &operator=(const WorkerMainContext &) = delete;

private:
    GMainContext *m_context;
};

// The Secret Service's own D-Bus interface, for what needs no secret.
namespace bus {
const QString service = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString collectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString noObject = QStringLiteral("/");
} // namespace bus

QString errorText(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() + QStringLiteral(": ") + reply.errorMessage()
                                                      : QStringLiteral("an answer of the wrong shape");
}

// Whether the account holds an item, asked on the session bus: a search needs no
// session, so neither libsecret nor its key exchange is loaded for it. The answers
// are libsecret's: an unlocked item is found; a locked one, or nothing while the
// default collection is locked, cannot tell.
SecretStore::Status presenceOverBus(const QString &account)
{
    using Status = SecretStore::Status;
    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected()) {
        logFailure("connecting", account, QStringLiteral("no session bus"));
        return Status::Unavailable;
    }
    QDBusArgument attributes;
    attributes.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    for (const auto &[name, value] : {std::pair{QStringLiteral("service"), QString::fromLatin1(SecretStore::service)},
                                      std::pair{QStringLiteral("account"), account}}) {
        attributes.beginMapEntry();
        attributes << name << value;
        attributes.endMapEntry();
    }
    attributes.endMap();
    QDBusMessage search =
        QDBusMessage::createMethodCall(bus::service, bus::servicePath, bus::serviceInterface, QStringLiteral("SearchItems"));
    search << QVariant::fromValue(attributes);
    QDBusMessage alias =
        QDBusMessage::createMethodCall(bus::service, bus::servicePath, bus::serviceInterface, QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    // The default collection is asked at the same time: one wait when nothing is stored.
    QDBusPendingCall searchCall = connection.asyncCall(search);
    QDBusPendingCall aliasCall = connection.asyncCall(alias);

    searchCall.waitForFinished();
    const QDBusMessage found = searchCall.reply();
    if (found.type() != QDBusMessage::ReplyMessage || found.arguments().size() != 2) {
        logFailure("searching", account, errorText(found));
        return Status::Unavailable;
    }
    if (!qdbus_cast<QList<QDBusObjectPath>>(found.arguments().at(0)).isEmpty())
        return Status::Found;
    if (!qdbus_cast<QList<QDBusObjectPath>>(found.arguments().at(1)).isEmpty())
        return Status::Unavailable;

    aliasCall.waitForFinished();
    const QDBusReply<QDBusObjectPath> collection(aliasCall.reply());
    if (!collection.isValid()) {
        logFailure("finding the default collection", account, errorText(aliasCall.reply()));
        return Status::Unavailable;
    }
    // No default collection yet: the first write makes it.
    if (collection.value().path().isEmpty() || collection.value().path() == bus::noObject)
        return Status::NotFound;
    QDBusMessage get =
        QDBusMessage::createMethodCall(bus::service, collection.value().path(), bus::properties, QStringLiteral("Get"));
    get << bus::collectionInterface << QStringLiteral("Locked");
    const QDBusMessage lockedAnswer = connection.call(get);
    const QDBusReply<QDBusVariant> locked(lockedAnswer);
    if (!locked.isValid()) {
        logFailure("finding the default collection", account, errorText(lockedAnswer));
        return Status::Unavailable;
    }
    return locked.value().variant().toBool() ? Status::Unavailable : Status::NotFound;
}

std::optional<QString> decodeUtf8(const char *data, gsize size)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(data, qsizetype(size)));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

LibsecretStore::LibsecretStore() = default;

LibsecretStore::~LibsecretStore()
{
    if (m_worker)
        m_worker->wait();
    // A reader not begun yet never begins: its timer goes with it.
    for (const std::unique_ptr<QThread> &reader : m_readers)
        reader->wait();
}

void LibsecretStore::prepareInBackground(const QStringList &accounts)
{
    if (m_worker || accounts.isEmpty())
        return;
    {
        const QMutexLocker lock(&m_earlyMutex);
        for (const QString &account : accounts)
            m_earlyPresence.insert(account, std::nullopt);
    }
    m_worker.reset(QThread::create([this, accounts] {
        for (const QString &account : accounts) {
            const Status answer = presenceOverBus(account);
            const QMutexLocker lock(&m_earlyMutex);
            // Gone when a write took the account meanwhile.
            if (const auto waiting = m_earlyPresence.find(account); waiting != m_earlyPresence.end())
                *waiting = answer;
            m_earlyArrived.wakeAll();
        }
        const QMutexLocker lock(&m_earlyMutex);
        m_workerDone = true;
        m_earlyArrived.wakeAll();
    }));
    m_worker->start();
}

std::optional<SecretStore::Status> LibsecretStore::takeEarly(const QString &account)
{
    const QMutexLocker lock(&m_earlyMutex);
    while (true) {
        const auto found = m_earlyPresence.find(account);
        if (found == m_earlyPresence.end())
            return std::nullopt;
        if (*found || m_workerDone) {
            const std::optional<Status> answer = *found;
            m_earlyPresence.erase(found);
            return answer;
        }
        m_earlyArrived.wait(&m_earlyMutex);
    }
}

SecretStore::ReadResult LibsecretStore::read(const QString &account)
{
    return readNow(account);
}

SecretStore::Status LibsecretStore::presence(const QString &account)
{
    if (std::optional<Status> early = takeEarly(account))
        return *early;
    return presenceOverBus(account);
}

void LibsecretStore::readInBackground(const QString &account, QObject *context,
                                      std::function<void(const ReadResult &)> done)
{
    std::erase_if(m_readers, [](const std::unique_ptr<QThread> &reader) { return reader->isFinished(); });
    auto answer = std::make_shared<ReadResult>(ReadResult{Status::Unavailable, {}});
    QThread *reader = QThread::create([this, account, answer] {
        // Declared first: run dry once the answer is out.
        const WorkerMainContext mainContext;
        *answer = readNow(account);
    });
    m_readers.emplace_back(reader);
    // Delivered through the thread's end, which Qt drops once `context` is gone.
    QObject::connect(reader, &QThread::finished, context, [answer, done = std::move(done)] { done(*answer); });
    QTimer::singleShot(0, reader, [reader] { reader->start(); });
}

SecretStore::ReadResult LibsecretStore::readNow(const QString &account)
{
    SecretService *service = serviceFor(account);
    if (!service)
        return {Status::Unavailable, {}};
    GObjectPtr<SecretService> serviceRef(service);

    const std::optional<ItemList> items = search(service, account, true);
    if (!items)
        return {Status::Unavailable, {}};

    bool sawLocked = false;
    bool sawUnreadable = false;
    SecretItem *newest = nullptr;
    for (GList *node = items->get(); node; node = node->next) {
        auto *item = static_cast<SecretItem *>(node->data);
        if (lib().secret_item_get_locked(item)) {
            sawLocked = true;
            continue;
        }
        // Stale copies can exist in other collections: the newest one is what was last written.
        if (!newest || lib().secret_item_get_modified(item) > lib().secret_item_get_modified(newest))
            newest = item;
    }
    if (newest) {
        std::unique_ptr<SecretValue, ValueUnref> value(lib().secret_item_get_secret(newest));
        if (!value) {
            sawUnreadable = true;
        } else {
            gsize size = 0;
            const gchar *data = lib().secret_value_get(value.get(), &size);
            if (std::optional<QString> text = decodeUtf8(data, size))
                return {Status::Found, *text};
            secretsLogger().error(QStringLiteral("secret store: the item for %1 is not UTF-8 text"),
                                  {Logger::pub(account)});
            return {Status::NotFound, {}};
        }
    }
    if (sawLocked || sawUnreadable)
        return {Status::Unavailable, {}};
    return {notThereUnlessLocked(service, account), {}};
}

bool LibsecretStore::write(const QString &account, const QString &value)
{
    // An answer read before this write would be stale.
    takeEarly(account);
    SecretService *service = serviceFor(account);
    if (!service)
        return false;
    GObjectPtr<SecretService> serviceRef(service);

    if (value.isEmpty()) {
        const std::optional<ItemList> items = search(service, account, false);
        if (!items)
            return false;
        bool deletedAll = true;
        for (GList *node = items->get(); node; node = node->next) {
            auto *item = static_cast<SecretItem *>(node->data);
            if (lib().secret_item_get_locked(item)) {
                deletedAll = false;
                continue;
            }
            GError *raw = nullptr;
            if (!lib().secret_item_delete_sync(item, nullptr, &raw)) {
                ErrorPtr error(raw);
                logFailure("deleting", account, error.get());
                deletedAll = false;
            }
        }
        return deletedAll;
    }

    GObjectPtr<SecretCollection> collection;
    switch (defaultCollection(service, account, &collection)) {
    case DefaultCollection::Unlocked:
        break;
    case DefaultCollection::Locked:
        secretsLogger().error(QStringLiteral("secret store: the keyring is locked; %1 not written"),
                              {Logger::pub(account)});
        return false;
    case DefaultCollection::Missing:
        secretsLogger().error(QStringLiteral("secret store: no default keyring; %1 not written"),
                              {Logger::pub(account)});
        return false;
    case DefaultCollection::Failed:
        return false;
    }

    const QByteArray bytes = value.toUtf8();
    std::unique_ptr<SecretValue, ValueUnref> secret(lib().secret_value_new(bytes.constData(), bytes.size(), "text/plain"));
    const Attributes attributes(account);
    const QByteArray label = QStringLiteral("Brindlark: %1").arg(account).toUtf8();
    GError *raw = nullptr;
    // Replacing is one call of the service: the old item stays until the new value is in.
    GObjectPtr<SecretItem> created(lib().secret_item_create_sync(collection.get(), schema(), attributes.table(),
                                                           label.constData(), secret.get(),
                                                           SECRET_ITEM_CREATE_REPLACE, nullptr, &raw));
    ErrorPtr error(raw);
    if (!created) {
        logFailure("storing", account, error.get());
        return false;
    }

    // Copies in other collections would otherwise shadow or outlive the new value.
    if (const std::optional<ItemList> items = search(service, account, false)) {
        const char *kept = lib().g_dbus_proxy_get_object_path(reinterpret_cast<GDBusProxy *>(created.get()));
        for (GList *node = items->get(); node; node = node->next) {
            auto *item = static_cast<SecretItem *>(node->data);
            const char *path = lib().g_dbus_proxy_get_object_path(reinterpret_cast<GDBusProxy *>(item));
            if (lib().g_strcmp0(path, kept) == 0 || lib().secret_item_get_locked(item))
                continue;
            lib().secret_item_delete_sync(item, nullptr, nullptr);
        }
    }
    return true;
}
