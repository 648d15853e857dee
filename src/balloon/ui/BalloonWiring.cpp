#include "balloon/ui/BalloonWiring.h"

#include "app/AppModel.h"
#include "app/services/WindowService.h"
#include "balloon/ui/Balloons.h"
#include "platform/UserDefaults.h"

#include <QPointer>

void connectBalloons(Balloons &balloons, AppModel &model, WindowService &windows, OwnClipboard *clipboard,
                     BalloonHost extra)
{
    BalloonHost host = std::move(extra);
    const QPointer<AppModel> owner(&model);
    if (!host.stop)
        host.stop = [owner](const QUuid &card) {
            if (owner)
                owner->stop(card);
        };
    if (!host.continueCard)
        host.continueCard = [owner](const QUuid &card, BrindMode mode, bool motion, bool animate) {
            if (owner)
                owner->continueCard(card, std::nullopt, mode, motion, animate);
        };
    if (!host.followUp)
        host.followUp = [owner](const QUuid &card, const QString &question) {
            if (owner)
                owner->followUp(card, question);
        };
    if (!host.askAgain)
        host.askAgain = [owner](const QUuid &card, const QUuid &turn) {
            if (owner)
                owner->askAgain(card, turn);
        };
    if (!host.showAnswers)
        host.showAnswers = [owner] { return !owner || owner->showOnMac(); };
    if (!host.clickElsewhere)
        host.clickElsewhere = [owner] {
            return owner ? owner->clickElsewhere() : AppSettings::ClickElsewhere(AppSettings::ClickElsewhere::Fade);
        };
    if (!host.storedSetting)
        host.storedSetting = [owner](const QString &key) -> std::optional<QVariant> {
            if (!owner)
                return std::nullopt;
            const QVariant value = owner->defaults().value(key);
            return value.isValid() ? std::optional<QVariant>(value) : std::nullopt;
        };
    if (!host.textScaleSetting)
        host.textScaleSetting = [owner] { return owner ? owner->balloonTextScale() : 1.0; };
    if (!host.openAIKind)
        host.openAIKind = [owner] { return owner && owner->engineKind().isOpenAIKind(); };
    if (!host.motionAvailable)
        host.motionAvailable = [owner] { return owner && owner->motionAvailable(); };
    if (!host.engineProblem)
        host.engineProblem = [owner] { return owner ? owner->engineProblem() : std::nullopt; };
    if (!host.openAnswerSettings)
        host.openAnswerSettings = [&windows] { windows.showSettings(SettingsTab(SettingsTab::Answers)); };
    if (!host.showHistory)
        host.showHistory = [&windows](const std::optional<QUuid> &card, const std::optional<QString> &topic) {
            windows.showHistory(card, topic);
        };
    if (clipboard)
        host.clipboard = clipboard;
    balloons.attach(model.store(), model.memory(), std::move(host));
    // The views read the controller's history: they go with it.
    QObject::connect(&model, &QObject::destroyed, &balloons, [&balloons] { balloons.detach(); });
}
