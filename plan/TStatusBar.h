#pragma once
// A status bar divided into panels, each with its own text and width, as the
// plan screen's status line is laid out.
#include <QList>
#include <QStatusBar>
#include <QString>

class QLabel;

class TStatusBar : public QStatusBar {
public:
    explicit TStatusBar(QWidget* Parent);
    // Width in pixels; 0 lets the panel take the width the others leave.
    void AddPanel(int Width, const QString& Text = QString(), Qt::Alignment Alignment = Qt::AlignLeft);
    int PanelCount() const { return int(Panels.size()); }
    QString PanelText(int Index) const;
    void SetPanelText(int Index, const QString& Text);
    // Where the panel lies in the bar.
    QRect PanelRect(int Index) const;

private:
    QList<QLabel*> Panels;
};
