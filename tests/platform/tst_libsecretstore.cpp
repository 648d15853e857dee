// Runs against a real gnome-keyring started by tests/support/desktop-session.sh.
#include "platform/LibsecretStore.h"

#include "KeyringLock.h"

#include <QTest>
#include <QThread>

#include <optional>


namespace {

using Status = SecretStore::Status;

// Items made behind the store's back, the way another program (or an older version) would.
const SecretSchema *looseSchema()
{
    static const SecretSchema schema = {
        "test.Loose",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {nullptr, SecretSchemaAttributeType(0)}},
    };
    return &schema;
}

GHashTable *attributes(const char *service, const char *account)
{
    GHashTable *table = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(table, gpointer("service"), gpointer(service));
    g_hash_table_insert(table, gpointer("account"), gpointer(account));
    return table;
}

bool storeRaw(const char *service, const char *account, const QByteArray &bytes)
{
    GError *error = nullptr;
    SecretService *secrets = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!secrets)
        return false;
    SecretCollection *collection =
        secret_collection_for_alias_sync(secrets, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    if (!collection) {
        g_object_unref(secrets);
        return false;
    }
    SecretValue *value = secret_value_new(bytes.constData(), bytes.size(), "application/octet-stream");
    GHashTable *attrs = attributes(service, account);
    SecretItem *item = secret_item_create_sync(collection, looseSchema(), attrs, "test item", value,
                                               SECRET_ITEM_CREATE_REPLACE, nullptr, &error);
    g_hash_table_unref(attrs);
    secret_value_unref(value);
    g_object_unref(collection);
    g_object_unref(secrets);
    if (error)
        g_error_free(error);
    if (!item)
        return false;
    g_object_unref(item);
    return true;
}

// How many items carry these attributes, locked ones included; -1 when the search fails.
int countItems(const char *service, const char *account)
{
    GError *error = nullptr;
    SecretService *secrets = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!secrets)
        return -1;
    GHashTable *attrs = attributes(service, account);
    GList *items = secret_service_search_sync(secrets, looseSchema(), attrs, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(attrs);
    g_object_unref(secrets);
    if (error) {
        g_error_free(error);
        return -1;
    }
    const int count = int(g_list_length(items));
    g_list_free_full(items, g_object_unref);
    return count;
}

} // namespace

class TestLibsecretStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingItemIsNotFound()
    {
        LibsecretStore store;
        QCOMPARE(store.read(QStringLiteral("never-written")).status, Status::NotFound);
        QCOMPARE(store.presence(QStringLiteral("never-written")), Status::NotFound);
    }

    void writeThenRead_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("api key") << QStringLiteral("sk-ant-api03-abcdefghijklmnop");
        QTest::newRow("non-latin text") << QStringLiteral("пароль 密码 🔑");
        QTest::newRow("spaces kept") << QStringLiteral("  padded  ");
    }
    void writeThenRead()
    {
        QFETCH(QString, value);
        LibsecretStore store;
        QVERIFY(store.write(QStringLiteral("round-trip"), value));
        const SecretStore::ReadResult result = store.read(QStringLiteral("round-trip"));
        QCOMPARE(result.status, Status::Found);
        QCOMPARE(result.value, value);
    }

    void secondWriteReplacesTheFirst()
    {
        LibsecretStore store;
        QVERIFY(store.write(QStringLiteral("twice"), QStringLiteral("first")));
        QVERIFY(store.write(QStringLiteral("twice"), QStringLiteral("second")));
        QCOMPARE(countItems(SecretStore::service, "twice"), 1);
        QCOMPARE(store.read(QStringLiteral("twice")).value, QStringLiteral("second"));
    }

    void emptyWriteDeletes()
    {
        LibsecretStore store;
        QVERIFY(store.write(QStringLiteral("deleted"), QStringLiteral("secret")));
        QVERIFY(store.write(QStringLiteral("deleted"), QString()));
        QCOMPARE(countItems(SecretStore::service, "deleted"), 0);
        QCOMPARE(store.read(QStringLiteral("deleted")).status, Status::NotFound);
        // Deleting what is not there is fine.
        QVERIFY(store.write(QStringLiteral("deleted"), QString()));
    }

    void otherServicesAreLeftAlone()
    {
        LibsecretStore store;
        QVERIFY(storeRaw("some.other.app", "shared-name", "theirs"));
        QCOMPARE(store.read(QStringLiteral("shared-name")).status, Status::NotFound);
        QVERIFY(store.write(QStringLiteral("shared-name"), QStringLiteral("ours")));
        QVERIFY(store.write(QStringLiteral("shared-name"), QString()));
        QCOMPARE(countItems("some.other.app", "shared-name"), 1);
    }

    void itemsOfOtherToolsAreRead()
    {
        // The same attributes written by another tool (secret-tool, an older build).
        LibsecretStore store;
        QVERIFY(storeRaw(SecretStore::service, "foreign", "from elsewhere"));
        QCOMPARE(store.read(QStringLiteral("foreign")).value, QStringLiteral("from elsewhere"));
    }

    void bytesThatAreNotUtf8ReadAsNotFound()
    {
        LibsecretStore store;
        QVERIFY(storeRaw(SecretStore::service, "corrupt", QByteArray("\xff\xfe\x80 broken", 10)));
        QCOMPARE(store.read(QStringLiteral("corrupt")).status, Status::NotFound);
        // It can be overwritten with a good value.
        QVERIFY(store.write(QStringLiteral("corrupt"), QStringLiteral("fixed")));
        QCOMPARE(store.read(QStringLiteral("corrupt")).value, QStringLiteral("fixed"));
    }

    void presenceAskedEarlyAnswersOnceAndNeverHidesAWrite()
    {
        LibsecretStore writer;
        QVERIFY(writer.write(QStringLiteral("early-kept"), QStringLiteral("kept value")));
        QVERIFY(writer.write(QStringLiteral("early-changed"), QStringLiteral("before")));
        QVERIFY(writer.write(QStringLiteral("early-overwritten"), QStringLiteral("stale")));

        LibsecretStore store;
        store.prepareInBackground({QStringLiteral("early-kept"), QStringLiteral("early-missing"),
                                   QStringLiteral("early-changed"), QStringLiteral("early-overwritten")});

        QCOMPARE(store.presence(QStringLiteral("early-kept")), Status::Found);
        QCOMPARE(store.presence(QStringLiteral("early-missing")), Status::NotFound);

        // After its first answer an account is asked again.
        QCOMPARE(store.presence(QStringLiteral("early-changed")), Status::Found);
        QVERIFY(writer.write(QStringLiteral("early-changed"), QString()));
        QCOMPARE(store.presence(QStringLiteral("early-changed")), Status::NotFound);

        // A write through the store itself drops the answer asked before it.
        QVERIFY(store.write(QStringLiteral("early-overwritten"), QString()));
        QCOMPARE(store.presence(QStringLiteral("early-overwritten")), Status::NotFound);
        QVERIFY(store.write(QStringLiteral("early-overwritten"), QStringLiteral("fresh")));
        QCOMPARE(store.presence(QStringLiteral("early-overwritten")), Status::Found);
    }

    void readInBackgroundAnswersOnTheContextsThread()
    {
        LibsecretStore store;
        QVERIFY(store.write(QStringLiteral("background"), QStringLiteral("value read later")));

        QObject context;
        std::optional<SecretStore::ReadResult> answer;
        bool onMainThread = false;
        store.readInBackground(QStringLiteral("background"), &context, [&](const SecretStore::ReadResult &read) {
            answer = read;
            onMainThread = QThread::currentThread() == context.thread();
        });
        // Nothing is read before the event loop turns.
        QVERIFY(!answer);
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(answer->status, Status::Found);
        QCOMPARE(answer->value, QStringLiteral("value read later"));
        QVERIFY(onMainThread);

        // A context gone before the answer hears nothing.
        bool heard = false;
        {
            QObject gone;
            store.readInBackground(QStringLiteral("background"), &gone,
                                   [&heard](const SecretStore::ReadResult &) { heard = true; });
        }
        std::optional<SecretStore::ReadResult> later;
        store.readInBackground(QStringLiteral("never-written"), &context,
                               [&later](const SecretStore::ReadResult &read) { later = read; });
        QTRY_VERIFY(later.has_value());
        QCOMPARE(later->status, Status::NotFound);
        QTest::qWait(50);
        QVERIFY(!heard);
    }

    // Last: the keyring stays locked afterwards (unlocking would need a prompt).
    void lockedKeyringIsUnavailableAndKeepsItsSecrets()
    {
        LibsecretStore store;
        QVERIFY(store.write(QStringLiteral("kept"), QStringLiteral("old value")));

        QVERIFY(lockDefaultKeyring());

        QCOMPARE(store.read(QStringLiteral("kept")).status, Status::Unavailable);
        QCOMPARE(store.read(QStringLiteral("never-written")).status, Status::Unavailable);
        QCOMPARE(store.presence(QStringLiteral("kept")), Status::Unavailable);
        QCOMPARE(store.presence(QStringLiteral("never-written")), Status::Unavailable);
        QVERIFY(!store.write(QStringLiteral("kept"), QStringLiteral("new value")));
        QVERIFY(!store.write(QStringLiteral("kept"), QString()));
        QCOMPARE(countItems(SecretStore::service, "kept"), 1);
    }
};

QTEST_GUILESS_MAIN(TestLibsecretStore)
#include "tst_libsecretstore.moc"
