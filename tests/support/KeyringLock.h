#pragma once

#include <libsecret/secret.h>

// Locks the keyring's default collection, as the desktop does at a screen lock or
// on the user's request. True when the collection was locked.
inline bool lockDefaultKeyring()
{
    GError *error = nullptr;
    SecretService *secrets = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!secrets) {
        g_clear_error(&error);
        return false;
    }
    SecretCollection *collection = secret_collection_for_alias_sync(secrets, SECRET_COLLECTION_DEFAULT,
                                                                    SECRET_COLLECTION_NONE, nullptr, &error);
    bool locked = false;
    if (collection) {
        GList *objects = g_list_append(nullptr, collection);
        locked = secret_service_lock_sync(secrets, objects, nullptr, nullptr, &error) >= 1;
        g_list_free(objects);
        g_object_unref(collection);
    }
    g_clear_error(&error);
    g_object_unref(secrets);
    return locked;
}
