// Modes: the list the controller keeps and stores, which mode the settings match,
// applying one, stepping to the next, and the edits of the Settings window.
#include "app/AppModel.h"

#include "app/services/LinkService.h"
#include "app/services/ModePanelService.h"
#include "companion/MacMessage.h"
#include "platform/Log.h"
#include "platform/TextUnits.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString presetsKey = QStringLiteral("presets");
// The longest name a saved mode keeps, in user-perceived characters.
constexpr qsizetype presetNameLimit = 24;

// The stored modes that decode, in stored order. One that does not is left out and
// logged, and the stored data is copied aside so the next save of the list cannot lose it.
QList<Preset> storedPresets(UserDefaults &defaults)
{
    const std::optional<QByteArray> data = defaults.dataValue(presetsKey);
    if (!data)
        return {};
    QList<Preset> stored;
    bool lostSome = false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &parseError);
    if (!document.isArray()) {
        appLogger().error(QStringLiteral("stored modes are not a list and were set aside (%1)"),
                          {Logger::pub(document.isNull() ? parseError.errorString() : QStringLiteral("not an array"))});
        lostSome = true;
    } else {
        const QJsonArray list = document.array();
        for (qsizetype i = 0; i < list.size(); ++i) {
            StrictJson::Error error;
            if (std::optional<Preset> preset = Preset::fromJson(list.at(i), &error)) {
                stored.append(*preset);
            } else {
                appLogger().error(QStringLiteral("stored mode %1 could not be read and was set aside: %2"),
                                  {Logger::pub(qint64(i)), Logger::pub(error.text())});
                lostSome = true;
            }
        }
    }
    if (lostSome)
        defaults.setValue(QString::fromLatin1(AppModel::presetsSetAsideKey), *data);
    return stored;
}

QString localized(const char *english)
{
    return QCoreApplication::translate("Brindlark", english);
}

} // namespace

QList<Preset> AppModel::loadPresets(UserDefaults &defaults)
{
    const QList<Preset> stored = storedPresets(defaults);
    QList<Preset> presets;
    for (const Preset &builtIn : Preset::builtIn()) {
        const auto kept = std::find_if(stored.cbegin(), stored.cend(),
                                       [&builtIn](const Preset &preset) { return preset.id == builtIn.id; });
        presets.append(kept != stored.cend() ? *kept : builtIn);
    }
    for (const Preset &preset : stored)
        if (!preset.isBuiltIn())
            presets.append(preset);
    return presets;
}

Preset::Values AppModel::currentPresetValues() const
{
    Preset::Values values;
    values.balloon = m_showOnMac;
    values.menuBarIcon = m_showMenuBarIcon;
    values.sendTrigger = m_sendTrigger;
    values.chatPerSelection = m_chatPerSelection;
    values.style = m_style;
    values.action = m_mode;
    values.depth = m_depth.rawValue();
    values.motion = m_motion;
    values.memory = m_useMemory;
    return values;
}

std::optional<Preset> AppModel::matchingPreset() const
{
    const Preset::Values current = currentPresetValues();
    for (const Preset &preset : m_presets)
        if (preset.values == current)
            return preset;
    return std::nullopt;
}

std::optional<Preset> AppModel::lastPreset() const
{
    if (matchingPreset())
        return std::nullopt;
    const QString id =
        defaults().stringValue(QString::fromLatin1(lastPresetIDKey)).value_or(QStringLiteral("balloon"));
    for (const Preset &preset : m_presets)
        if (preset.id == id)
            return preset;
    return std::nullopt;
}

void AppModel::applyPreset(const Preset &preset, bool showPanel)
{
    const Preset::Values &values = preset.values;
    setSendTrigger(values.sendTrigger);
    setChatPerSelection(values.chatPerSelection);
    setStyle(values.style);
    setMode(values.action);
    setDepth(Depth::fromRawValue(values.depth).value_or(Depth::Quick));
    setMotion(values.motion);
    setUseMemory(values.memory);
    setShowOnMac(values.balloon);
    setShowMenuBarIcon(values.menuBarIcon);
    save(lastPresetIDKey, preset.id);

    const QString name = preset.displayName();
    m_services.link.broadcast(MacMessage::Notice{localized("Mode: %1").arg(name)});
    if (showPanel && m_showOnMac)
        m_services.modePanel.show(name, preset.symbol, values.summary());
    appLogger().info(QStringLiteral("mode: %1"), {Logger::priv(preset.name)});
}

void AppModel::nextPreset()
{
    const QList<Preset> offered = offeredPresets();
    if (offered.isEmpty())
        return;
    qsizetype next = 0;
    if (const std::optional<Preset> matching = matchingPreset()) {
        for (qsizetype i = 0; i < offered.size(); ++i) {
            if (offered.at(i).id == matching->id) {
                next = (i + 1) % offered.size();
                break;
            }
        }
    }
    applyPreset(offered.at(next), true);
}

void AppModel::saveCurrentAsPreset(const QString &name)
{
    const QString trimmed = TextUnits::trimWhitespace(name);
    if (trimmed.isEmpty())
        return;
    Preset preset;
    preset.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    preset.name = TextUnits::graphemePrefix(trimmed, presetNameLimit);
    preset.symbol = QStringLiteral("slider.horizontal.3");
    preset.values = currentPresetValues();
    QList<Preset> presets = m_presets;
    presets.append(preset);
    setPresets(presets);
}

void AppModel::updatePreset(const QString &id)
{
    QList<Preset> presets = m_presets;
    for (Preset &preset : presets) {
        if (preset.id == id) {
            preset.values = currentPresetValues();
            setPresets(presets);
            return;
        }
    }
}

void AppModel::restorePreset(const QString &id)
{
    QList<Preset> presets = m_presets;
    for (Preset &preset : presets) {
        if (preset.id != id)
            continue;
        const std::optional<Preset> builtIn = preset.builtInVersion();
        if (!builtIn)
            return;
        preset = *builtIn;
        setPresets(presets);
        return;
    }
}

void AppModel::deletePreset(const QString &id)
{
    QList<Preset> presets = m_presets;
    presets.removeIf([&id](const Preset &preset) { return preset.id == id && !preset.isBuiltIn(); });
    // The list is stored even when nothing was removed.
    setPresets(presets);
}
