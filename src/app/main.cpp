// Wishlink's entry point.
#include <CLI/CLI.hpp>

int main(int argc, char **argv)
{
	CLI::App app{"Wishlink"};
	CLI11_PARSE(app, argc, argv);
	return 0;
}
