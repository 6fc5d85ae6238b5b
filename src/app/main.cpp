// Wishlink's entry point: opens the game in a window, or runs it headless,
// or validates the content folder (`wishlink --help` lists the options;
// docs/scripts.md describes scripted runs and state dumps).
//
//   wishlink [--scene PATH] [--window WxH] [--seed N] [--script FILE] [--frames N]
//            [--screenshot FRAME:FILE ...] [--dump-state FILE|-] [--unpaced]
//   wishlink --headless [--scene PATH] [--screen WxH] [--seed N] [--script FILE] [--frames N]
//            [--until-idle] [--dump-state FILE|-] [--settings-dir DIR]
//   wishlink --check-content [--content DIR]
//   wishlink --balance [--runs N] [--level L] [--stage S] [--out FILE] [--json FILE] [--seed N] [--jobs J]
#include "app/AppOptions.h"
#include "app/AppRuns.h"
#include "app/Balance.h"
#include "app/Registration.h"

#include <filesystem>
#include <iostream>

int main(int argc, char **argv)
{
	CLI::App app{"Wishlink: a one-finger puzzle game"};
	AppOptions options;
	AddOptions(app, options);
	BalanceOptions balance;
	AddBalanceOptions(app, balance);
	CLI11_PARSE(app, argc, argv);
	NoteGiven(app, options);

	if(!options.contentDir.empty() && !std::filesystem::is_directory(options.contentDir))
	{
		std::cerr << "wishlink: --content " << options.contentDir << ": there is no such folder\n";
		return 1;
	}
	RegisterAllTypes();
	if(options.checkContent)
		return CheckContent(options);
	if(balance.worker)
		return RunBalanceWorker(options, balance);
	if(balance.balance)
		return RunBalance(options, balance);
	return options.headless ? RunHeadless(options) : RunWindow(options);
}
