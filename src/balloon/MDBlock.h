#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// One block of an answer's Markdown: what the block views draw, one under another.
// A plain value; only the fields of its kind carry meaning (the others stay at
// their defaults), and equality looks at exactly those fields.
struct MDBlock
{
    enum class Kind { Heading, Paragraph, Code, Motion, Quote, List, Table, Rule };

    Kind kind = Kind::Paragraph;

    // heading: 1 to 6
    int level = 0;
    // heading and paragraph: inline Markdown (a paragraph's lines joined with "\n")
    QString text;
    // code: the fence's first info word, lower-cased; absent when the fence names none
    std::optional<QString> language;
    // code: the lines between the fences
    QString code;
    // motion: the animation document
    QString html;
    // code and motion: no closing fence has arrived (yet)
    bool isOpen = false;
    // quote: its parsed content
    QList<MDBlock> blocks;
    // list
    bool ordered = false;
    int start = 1;
    QList<QList<MDBlock>> items;
    // table: stripped cells with their inline Markdown; rows keep the cell count they were written with
    QStringList header;
    QList<QStringList> rows;

    static MDBlock heading(int level, QString text);
    static MDBlock paragraph(QString text);
    static MDBlock codeBlock(std::optional<QString> language, QString code, bool isOpen);
    static MDBlock motion(QString html, bool isOpen);
    static MDBlock quote(QList<MDBlock> blocks);
    static MDBlock list(bool ordered, int start, QList<QList<MDBlock>> items);
    static MDBlock table(QStringList header, QList<QStringList> rows);
    static MDBlock rule();

    friend bool operator==(const MDBlock &a, const MDBlock &b);
    friend bool operator!=(const MDBlock &a, const MDBlock &b) { return !(a == b); }
};

// Every member may be moved as bytes, so lists of blocks grow without moving each member.
Q_DECLARE_TYPEINFO(MDBlock, Q_RELOCATABLE_TYPE);
