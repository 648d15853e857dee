#pragma once

#include "AppFixture.h"
#include "LogCapture.h"

#include "app/SelectionRoad.h"
#include "capture/SelectionReader.h"
#include "capture/SelectionWatcher.h"

#include <QStringList>

// A started controller ready to read selections: capturing on, access granted, another
// application in front and the pointer at a known place. Settings are given as
// lines of the settings file; captures are read back from the capture log line.
struct RoadFixture
{
    static constexpr qint64 readerPid = 4242;

    AppFixture f;
    LogCapture log;
    QPointF pointer{500, 400};
    AppModel *model = nullptr;

    explicit RoadFixture(const QString &settings = {}, bool granted = true)
    {
        const QString capturing = settings.contains(QLatin1String("capturing=")) ? QString() : QStringLiteral("capturing=true\n");
        f.storeSettings(QStringLiteral("[General]\n") + capturing + settings + u'\n');
        f.accessibility.granted = granted;
        f.frontmost.info = FrontmostApp::Info{readerPid, QStringLiteral("org.example.Reader"), QStringLiteral("Reader"),
                                              QStringLiteral("reader"), false};
        AppServices services = f.services();
        services.pointerLocation = [this]() -> std::optional<QPointF> { return pointer; };
        f.model = std::make_unique<AppModel>(services);
        model = f.model.get();
        model->start();
        log.clear();
    }

    static SelectionWatcher::Trigger trigger(SelectionWatcher::Trigger::Kind kind,
                                             std::optional<bool> textCursor = true, qint64 clipboardAtPress = 0)
    {
        SelectionWatcher::Trigger made;
        made.kind = kind;
        made.textCursor = textCursor;
        made.clipboardAtPress = clipboardAtPress;
        return made;
    }
    static SelectionWatcher::Trigger gesture(std::optional<bool> textCursor = true, qint64 clipboardAtPress = 0)
    {
        return trigger(SelectionWatcher::Trigger::Kind::Gesture, textCursor, clipboardAtPress);
    }

    static SelectionReader::Outcome text(const QString &text, bool viaClipboard = false, bool editable = false,
                                         std::optional<QRectF> bounds = std::nullopt)
    {
        return SelectionReader::Outcome::text({text, viaClipboard, editable, bounds});
    }

    // A trigger whose read comes back with `outcome`; false when no read was asked.
    bool run(const SelectionWatcher::Trigger &made, const SelectionReader::Outcome &outcome)
    {
        const qsizetype before = f.reader.reads.size();
        model->handleTrigger(made);
        if (f.reader.reads.size() == before)
            return false;
        f.reader.complete(outcome);
        return true;
    }

    // The routes of the captures so far, as "kind/route" ("selection/accessibility").
    QStringList captures() const
    {
        QStringList found;
        static const QRegularExpression line(
            QStringLiteral("^capture from .* via (\\w+), read through (.*): \\d+ characters"));
        for (const QString &text : log.texts())
            if (const QRegularExpressionMatch match = line.match(text); match.hasMatch())
                found << match.captured(1) + u'/' + match.captured(2);
        return found;
    }
    // The lines of send keys that sent nothing.
    QStringList sendKeyNotes() const
    {
        QStringList found;
        for (const QString &text : log.texts())
            if (text.startsWith(QStringLiteral("send key")))
                found << text;
        return found;
    }
    // The road's own lines other than captures (refusals, repeats, unreadable gestures).
    QStringList notes() const
    {
        QStringList found;
        for (const QString &text : log.texts())
            if (text.startsWith(QStringLiteral("selection")) || text.startsWith(QStringLiteral("gesture")))
                found << text;
        return found;
    }
};
