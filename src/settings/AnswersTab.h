#pragma once

#include "settings/SettingsEnvironment.h"
#include "settings/SettingsPage.h"

class AppModel;
class HostedAccountBlock;
class OptionalAccountSettings;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Row;
class SegmentedPicker;
class Switch;
class ToneLabel;

// The Answers page: where answers come from (the hosted service or the user's own
// Anthropic key, with the key field), the model, depth, fast mode, style, the
// user's own instructions and the languages.
class AnswersTab : public SettingsPage
{
    Q_OBJECT

public:
    AnswersTab(AppModel &model, const SettingsEnvironment &environment, QWidget *parent = nullptr);

    void refresh() override;

    // The thirteen answer languages, stored by their English names.
    static QStringList languages();
    // What the reply language stores when answers follow the selection's language.
    static QString sameAsSelection();
    // The prefix Anthropic keys begin with, shown in the empty key field.
    static QString keyPrefix();
    // Where Anthropic's console makes keys.
    static QString consoleAddress();

    QLineEdit *keyField() const { return m_keyField; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *removeButton() const { return m_remove; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void saveKey();
    void tintSetupHelp();

    AppModel &m_model;
    SettingsEnvironment m_environment;
    Row *m_sourceRow;
    QComboBox *m_source;
    HostedAccountBlock *m_hosted;
    QWidget *m_keyEntry;
    QLineEdit *m_keyField;
    QPushButton *m_save;
    QPushButton *m_remove;
    ToneLabel *m_keyProblem;
    QPushButton *m_setupHelp;
    ToneLabel *m_keyHint;
    OptionalAccountSettings *m_account;
    Row *m_modelRow;
    QComboBox *m_anthropicModel;
    QComboBox *m_openAIModel;
    SegmentedPicker *m_depth;
    Row *m_fastRow;
    Switch *m_fast;
    Row *m_styleRow;
    QComboBox *m_style;
    QPlainTextEdit *m_instructions;
    QComboBox *m_replyIn;
    QComboBox *m_translateTo;
};
