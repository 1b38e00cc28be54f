#pragma once
// What the scan and calibration pages share: while their worker runs the
// sheet neither closes nor takes Esc and the page cannot be left; their charts
// are first drawn once the page is laid out (a chart keeps the size of its
// first picture); the integration-range label and the peak label.
#include <QString>

#include <functional>

#include "ui/PropertyPage.h"

class CSpecEngine;
class QLabel;

class CScanPage : public CPropertyPage {
public:
    using CPropertyPage::CPropertyPage;
    bool OnKillActive() override { return !Busy(); }

protected:
    virtual bool Busy() const = 0;
    // Runs once, from the event loop after the page was first shown.
    virtual void FirstDraw() = 0;
    bool Shown() const { return m_bShown; }

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    // The text of the interface language.
    static QString Tr(const char* zh, const char* en);
    template <class W>
    static W* Named(W* w, const char* id) {
        w->setObjectName(QString::fromLatin1(id));
        return w;
    }
    // A label acting as a link (blue, underlined, hand cursor).
    QLabel* LinkLabel(const char* id, const QString& text, std::function<void()> onClick);
    // Label 1094: the head's range of integration times.
    QLabel* RangeLabel(const CSpecEngine& engine);
    // "%.0f(%.0f%%)" underlined, blue from 30 % of full scale on, else red;
    // red at full scale too when fullIsWeak.
    static void ShowPeak(QLabel* label, float peak, int maxAD, bool fullIsWeak);

private:
    bool m_bShown = false;
};
