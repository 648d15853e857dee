#include "balloon/ui/BalloonWiring.h"

#include "app/AppModel.h"
#include "app/services/WindowService.h"
#include "balloon/ui/Balloons.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QPointer>

void connectBalloons(Balloons &balloons, AppModel &model, WindowService &windows, OwnClipboard *clipboard,
                     BalloonHost actions)
{
    BalloonHost host = std::move(actions);
    const QPointer<AppModel> owner(&model);
    host.showAnswers = [owner] { return !owner || owner->showOnMac(); };
    host.clickElsewhere = [owner] {
        return owner ? owner->clickElsewhere() : AppSettings::ClickElsewhere(AppSettings::ClickElsewhere::Fade);
    };
    host.storedSetting = [owner](const QString &key) -> std::optional<QVariant> {
        if (!owner)
            return std::nullopt;
        const QVariant value = owner->defaults().value(key);
        return value.isValid() ? std::optional<QVariant>(value) : std::nullopt;
    };
    host.textScaleSetting = [owner] { return owner ? owner->balloonTextScale() : 1.0; };
    host.openAIKind = [owner] { return owner && owner->engineKind().isOpenAIKind(); };
    host.motionAvailable = [owner] { return owner && owner->motionAvailable(); };
    host.engineProblem = [owner] { return owner ? owner->engineProblem() : std::nullopt; };
    host.openAnswerSettings = [&windows] { windows.showSettings(SettingsTab(SettingsTab::Answers)); };
    if (!host.showHistory) {
        host.showHistory = [](const std::optional<QUuid> &, const std::optional<QString> &) {
            appLogger().info(QStringLiteral("history window asked for from a balloon: not built in"));
        };
    }
    host.clipboard = clipboard;
    balloons.attach(model.store(), model.memory(), std::move(host));
}
