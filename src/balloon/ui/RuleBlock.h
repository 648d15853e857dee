#pragma once

#include "balloon/ui/BlockWidget.h"

// A thematic break: a hairline across the width with a little room above and below.
class RuleBlock : public BlockWidget
{
    Q_OBJECT

public:
    RuleBlock(const BlockContext &context, qreal opacity, QWidget *parent = nullptr);

    bool take(const MDBlock &block) override;
    void restyle() override { update(); }

protected:
    int measureHeight(int width) const override;
    void paintEvent(QPaintEvent *event) override;
};
