/*
 * Declares the profile form and the state it keeps beside its widgets. The logo has two sources,
 * the profile last filled in and a new pick; the pick goes first until fill clears it.
 */
#pragma once

#include "services/admin/firm_profile.h"
#include "services/database_handle.h"

#include <QWidget>

#include <optional>

class FormField;
class FormFrame;
class QPushButton;

// The firm's own particulars and logo; the save reaches printed documents too.
class CompanyProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit CompanyProfileScreen(QWidget* parent = nullptr);

    FormFrame* frame() const { return m_frame; }
    void fetchProfile();
    void pickLogo();
    void saveProfile();
    FirmProfile::Profile profile() const;
    // What the logo circle shows now.
    FirmProfile::LogoKind logoKind() const { return FirmProfile::logoKind(m_pickedLogo, m_profile.logo); }

private:
    void fill(const FirmProfile::Profile& profile, const Rows& states);
    void showLogo();
    void showStateName();

    FirmProfile::Profile m_profile;
    std::optional<QString> m_pickedLogo;
    // The box shows a name only, so the id to be saved lives here; empty means that no state is
    // chosen.
    std::optional<qint64> m_stateId;
    Rows m_states;
    FormFrame* m_frame;
    QPushButton* m_logo;
    FormField* m_business;
    FormField* m_owner;
    FormField* m_gst;
    FormField* m_phone;
    FormField* m_email;
    FormField* m_state;
    FormField* m_address;
};
