#pragma once

#include "balloon/ui/BlockWidget.h"

class MarkdownBlocks;

// A block quote: a marker-coloured bar along its leading edge beside its blocks,
// which are drawn a little fainter.
class QuoteBlock : public BlockWidget
{
    Q_OBJECT

public:
    QuoteBlock(const MDBlock &block, const BlockContext &context, qreal opacity, QWidget *parent = nullptr);

    bool take(const MDBlock &block) override;
    void restyle() override;
    int firstBaseline() const override;

    MarkdownBlocks *content() const { return m_content; }

    static constexpr int barWidth = 3;
    static constexpr int gap = 13;
    static constexpr qreal fade = 0.86;

protected:
    int measureHeight(int width) const override;
    int naturalWidth() const override;
    void layoutChildren() override;
    void paintEvent(QPaintEvent *event) override;

private:
    MarkdownBlocks *m_content = nullptr;
};
