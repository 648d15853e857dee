#include "app/HotKeysAdapter.h"

#include "capture/HotKeys.h"

HotKeysAdapter::HotKeysAdapter(HotKeys &hotKeys)
    : m_hotKeys(hotKeys)
{
}

void HotKeysAdapter::registerKey(quint32 id, int key, quint32 modifiers, bool repeats, Handler handler)
{
    m_hotKeys.registerKey(id, key, modifiers, repeats, std::move(handler));
}

void HotKeysAdapter::unregister(const QList<quint32> &ids)
{
    m_hotKeys.unregister(ids);
}

bool HotKeysAdapter::isRegistered(quint32 id) const
{
    return m_hotKeys.isRegistered(id);
}
