// The store page on a desktop: opened by xdg-open (the software centre for an AppStream entry, the
// browser for a web address), or only recorded in headless runs.
#pragma once

#include "services/desktop_launcher.h"
#include "services/store_page.h"

namespace sm::services {

class LocalStorePage final : public StorePage {
public:
    // `launcher`: starts the URL handler; null in headless runs (the address is recorded only).
    LocalStorePage(std::string storePageAddress, bool failToStart, DesktopLauncher* launcher)
        : m_address(std::move(storePageAddress)), m_failToStart(failToStart), m_launcher(launcher) {}

    bool initialize() override;
    bool openStorePage() override;
    bool openAddress(const std::string& address) override;

private:
    std::string m_address;
    bool m_failToStart;
    DesktopLauncher* m_launcher;
    bool m_initialized = false;
};

} // namespace sm::services
