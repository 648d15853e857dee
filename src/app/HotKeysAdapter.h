#pragma once

#include "app/services/HotKeyService.h"

class HotKeys;

// The hot-key registry (capture/HotKeys) as the controller's HotKeyService.
class HotKeysAdapter final : public HotKeyService
{
public:
    explicit HotKeysAdapter(HotKeys &hotKeys);

    void registerKey(quint32 id, int key, quint32 modifiers, bool repeats, Handler handler) override;
    void unregister(const QList<quint32> &ids) override;
    bool isRegistered(quint32 id) const override;

private:
    HotKeys &m_hotKeys;
};
