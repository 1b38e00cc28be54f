#pragma once
// The About box of the companion programs (dialog 100): the program's version
// line and, when given, the maker's web address as a link label.
#include <QDialog>

class CColorLabel;

namespace orva {

class AboutDlg : public QDialog {
    Q_OBJECT
public:
    // Texts as they are shown (already in the interface language); an empty
    // link leaves the link label out.
    AboutDlg(const QString& caption, const QString& version, const QString& link, QWidget* parent = nullptr);
    CColorLabel* Link() const { return m_pLink; }

private:
    CColorLabel* m_pLink = nullptr;
};

// The web address the About boxes link to.
inline constexpr const char* kMakerWebAddress = "http://www.example.com";

}  // namespace orva
