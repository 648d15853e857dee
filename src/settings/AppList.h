#pragma once

#include "platform/RunningApps.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class AppIdentity;
class QMenu;
class QPushButton;
class QWidget;
class Row;
class Separated;

// An editable list of applications (desktop-file ids) inside a group's box: one row
// per application with its name and a remove button, then "Add a running app…",
// whose menu offers the running applications the list could take. The list keeps its
// stored order and new entries go to its end. It stores nothing: the page shows the
// setting with setApps() and stores what appsEdited() hands it.
class AppList : public QObject
{
    Q_OBJECT

public:
    // Rows and the add button go into `box` after what it holds now.
    AppList(Separated *box, AppIdentity &identity, RunningApps &running, const QString &removeHelp,
            QObject *parent = nullptr);

    // The list to show; rows are made again only when it differs.
    void setApps(const QStringList &apps);
    QStringList apps() const { return m_apps; }
    // Ids the add menu never offers.
    void setExcluding(const QStringList &excluding) { m_excluding = excluding; }
    // Shows or hides every row and the add button.
    void setShown(bool shown);

    // What the add menu offers now: the running applications with an id that neither
    // the list nor `excluding` holds, sorted by name as the user's language sorts,
    // ignoring case; equal names keep the desktop's order.
    QList<RunningApps::App> runningApps();
    static QList<RunningApps::App> offered(const QList<RunningApps::App> &running, const QStringList &apps,
                                           const QStringList &excluding);

    // The name shown for an id: the installed entry's, else the password-manager
    // table's, else the id itself.
    static QString displayName(AppIdentity &identity, const QString &appId);

    // The rows shown, in order, each holding its id in the "appId" property.
    QList<Row *> rows() const { return m_rows; }
    QPushButton *addButton() const { return m_addButton; }
    QMenu *addMenu() const { return m_menu; }

Q_SIGNALS:
    // The user removed or added an application: the whole list to store.
    void appsEdited(const QStringList &apps);

private:
    void rebuildRows();
    void renameRows();
    void fillMenu();
    Row *makeRow(const QString &appId);

    Separated *m_box;
    AppIdentity &m_identity;
    RunningApps &m_running;
    QString m_removeHelp;
    QStringList m_apps;
    QStringList m_excluding;
    QList<Row *> m_rows;
    QWidget *m_addRow;
    QPushButton *m_addButton;
    QMenu *m_menu;
    bool m_shown = true;
};
