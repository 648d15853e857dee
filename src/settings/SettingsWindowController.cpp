#include "settings/SettingsWindowController.h"

#include "app/AppModel.h"
#include "core/AppLanguage.h"
#include "platform/Appearance.h"
#include "settings/SettingsLook.h"
#include "settings/SettingsView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

SettingsWindowController::SettingsWindowController(AppModel &model, SettingsEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_environment(std::move(environment))
{
}

SettingsWindowController::~SettingsWindowController() = default;

void SettingsWindowController::show(const std::optional<SettingsTab> &tab)
{
    if (tab)
        m_state.setTab(*tab);
    if (!m_window)
        makeWindow();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void SettingsWindowController::makeWindow()
{
    m_window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                                      | Qt::WindowMinimizeButtonHint);
    m_window->setObjectName(QStringLiteral("settingsWindow"));
    m_window->setWindowTitle(SettingsLook::localized("Brindlark Settings"));
    m_window->setAttribute(Qt::WA_WindowPropagation);
    m_window->setLayoutDirection(AppLanguage::appLayoutDirection(m_model.services().uiLanguages));
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new SettingsView(m_model, m_state, m_environment);
    layout->addWidget(m_view);
    m_window->setFixedSize(SettingsView::width, SettingsView::height);

    Appearance &appearance = Appearance::shared();
    applyAppearance(appearance.isDark());
    connect(&appearance, &Appearance::darkChanged, m_window.get(), [this](bool dark) { applyAppearance(dark); });

    // Centred on the screen under the pointer, only now: later shows keep the place.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        m_window->move(area.center() - QPoint(SettingsView::width / 2, SettingsView::height / 2));
    }
}

void SettingsWindowController::applyAppearance(bool dark)
{
    // The application's palette follows the appearance as well; in light the window takes it.
    m_window->setPalette(dark ? SettingsLook::darkPalette() : QPalette());
}
