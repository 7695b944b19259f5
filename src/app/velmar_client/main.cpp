// The client's entry: start the log, announce the version and the build's age, read the window
// size and hand control to the window shell until its event loop ends.
#include <cstdio>
#include <memory>
#include <thread>

#include "app/velmar_client/client_app.hpp"
#include "app/velmar_client/shared/market_clocks.hpp"
#include "app/velmar_client/startup.hpp"
#include "base/log.hpp"
#include "base/log_line.hpp"
#include "base/logging.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "shell/ui_shell_gfx/wrapper.hpp"

int main() {
    using namespace velmar;
    using namespace velmar::velmar_client;
    LoggingStarted logging = init_logging();
    if (log::enabled(log::Level::kWarn, "velmar_client"))
        log::warn("velmar_client", "velmar-client 0.2.3 (UAT) -- logging to {}", logging.folder.string());
    log::line("velmar_client", current_build_age_line());

    const WindowSize size = read_window_size();
    {
        auto observer = std::make_shared<ClientObserver>();
        auto fonts = std::make_shared<FontWarmup>();
        ui_shell_gfx::ShellHooks hooks;
        hooks.start_build_pool = start_build_pool;
        hooks.start_ctl_pool = start_ctl_pool;
        hooks.warm_fonts = [fonts] {
            // The icons are tessellated and the time zones read beside the fonts while the window
            // opens; the start-up steps that ask for them then find them built.
            const std::jthread icons([] { (void)ui_icons::IconSet::build(); });
            const std::jthread zones(warm_time_zones);
            fonts->build();
        };
        hooks.make_app = [fonts, observer](ui_shell_gfx::AppStart start) -> std::unique_ptr<ui_shell_gfx::ShellApp> {
            return std::make_unique<ClientApp>(std::move(start), fonts, observer);
        };
        auto ran = ui_shell_gfx::shell_run(window_attributes(kMainWindowTitle, size.width, size.height), *observer,
                                           std::move(hooks));
        if (!ran) refuse_start(1, ran.error());
    }
    return 0;  // the logger handle drops last
}
