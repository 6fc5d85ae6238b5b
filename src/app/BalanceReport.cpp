/*
 * Groups the records of played runs by level, stage and bot, reduces each group to one summary,
 * and renders the summaries as text, JSON or HTML. Summarise has to come first, since the three
 * writers take its output and keep its order; ReportJson also takes the raw records and sorts them
 * itself. The HTML writer puts its page together from one win rate chart and a histogram for each
 * summary. Nothing is shared between calls: each function builds its result from its arguments
 * alone.
 */
#include "app/BalanceReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <tuple>

namespace balance {

namespace {

// Takes the number of decimals at run time through the "*" in the format. The text is cut at 63
// characters rather than running past the buffer.
std::string Fixed(double value, int decimals)
{
	char text[64];
	std::snprintf(text, sizeof(text), "%.*f", decimals, value);
	return text;
}

// Takes a share from 0 to 1, not a ready percentage: 0.4567 becomes 45.67 and then "45.7%".
std::string Percent(double share)
{
	return Fixed(share * 100.0, 1) + "%";
}

// Works one character at a time on the source text, so the ampersands it writes are not escaped
// again. Single quotes pass through unchanged, so the result suits element text and double-quoted
// attributes.
std::string Escape(const std::string &text)
{
	std::string out;
	for(char c : text)
		switch(c)
		{
			case '&': out += "&amp;"; break;
			case '<': out += "&lt;"; break;
			case '>': out += "&gt;"; break;
			case '"': out += "&quot;"; break;
			default: out += c;
		}
	return out;
}

std::string StageName(const StageSummary &s)
{
	return "level " + std::to_string(s.level) + " stage " + std::to_string(s.stage);
}

const char *StyleColour(BotStyle style)
{
	switch(style)
	{
		case BotStyle::Greedy: return "#2e7d32";
		case BotStyle::Careless: return "#ef6c00";
		case BotStyle::Tutorial: return "#1565c0";
	}
	// Reached only for a value that is none of the enumerators. With no default in the switch,
	// compilers can warn when a new style has no colour.
	return "#555";
}

// Text already as wide as the column comes back whole, so a long cell pushes its row to the right
// rather than losing digits.
std::string PadRight(std::string text, size_t width)
{
	if(text.size() < width)
		text.append(width - text.size(), ' ');
	return text;
}

std::string PadLeft(std::string text, size_t width)
{
	if(text.size() < width)
		text.insert(0, width - text.size(), ' ');
	return text;
}

// Grouped bars: the win rate of every bot on every stage.
std::string WinRateChart(const std::vector<StageSummary> &summaries)
{
	// Stages keep the order in which they first appear, so summaries fresh from Summarise give
	// groups by level, then stage.
	std::vector<std::pair<int, int>> stages;
	for(const StageSummary &s : summaries)
		if(std::find(stages.begin(), stages.end(), std::make_pair(s.level, s.stage)) == stages.end())
			stages.emplace_back(s.level, s.stage);
	const int groupWidth = 90, left = 50, top = 20, height = 200;
	// Three stages give 50 + 3 * 90 + 20 = 340 pixels.
	const int width = left + groupWidth * static_cast<int>(stages.size()) + 20;
	std::ostringstream svg;
	svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << (top + height + 50)
		<< "\" role=\"img\" aria-label=\"win rate per stage\">\n";
	for(int pct = 0; pct <= 100; pct += 25)
	{
		// SVG's y axis points down, so heights are taken off the base line at 220: 25% lies at 220
		// - 50 = 170 and 100% at 20.
		const int y = top + height - height * pct / 100;
		svg << "<line x1=\"" << left << "\" y1=\"" << y << "\" x2=\"" << (width - 10) << "\" y2=\"" << y
			<< "\" stroke=\"#ddd\"/><text x=\"" << (left - 6) << "\" y=\"" << (y + 4)
			<< "\" text-anchor=\"end\" font-size=\"11\">" << pct << "%</text>\n";
	}
	for(size_t g = 0; g < stages.size(); ++g)
	{
		std::vector<const StageSummary *> bars;
		for(const StageSummary &s : summaries)
			if(s.level == stages[g].first && s.stage == stages[g].second)
				bars.push_back(&s);
		const int x0 = left + groupWidth * static_cast<int>(g) + 10;
		// The bars of a group share 70 pixels, so the width depends on how many bots played the
		// stage: one bar gets 70, three get 23 each.
		const int barWidth = (groupWidth - 20) / std::max<int>(1, static_cast<int>(bars.size()));
		for(size_t b = 0; b < bars.size(); ++b)
		{
			const double rate = bars[b]->Rate(bars[b]->wins);
			// A rate of 0.456 gives 91.2, drawn as 91 pixels with the top edge at 220 - 91 = 129.
			// The tooltip is made from the unrounded rate.
			const int h = static_cast<int>(std::lround(rate * height));
			svg << "<rect x=\"" << (x0 + barWidth * static_cast<int>(b)) << "\" y=\"" << (top + height - h)
				<< "\" width=\"" << (barWidth - 2) << "\" height=\"" << h << "\" fill=\"" << StyleColour(bars[b]->style)
				<< "\"><title>" << StageName(*bars[b]) << ", " << StyleName(bars[b]->style) << ": " << Percent(rate)
				<< "</title></rect>\n";
		}
		svg << "<text x=\"" << (x0 + (groupWidth - 20) / 2) << "\" y=\"" << (top + height + 16)
			<< "\" text-anchor=\"middle\" font-size=\"12\">L" << stages[g].first << " S" << stages[g].second
			<< "</text>\n";
	}
	int lx = left;
	// The legend takes its colours from StyleColour, as the bars do, so the two can't drift apart.
	// A new style has to be added to this list by hand.
	for(BotStyle style : {BotStyle::Greedy, BotStyle::Careless, BotStyle::Tutorial})
	{
		svg << "<rect x=\"" << lx << "\" y=\"" << (top + height + 30) << "\" width=\"12\" height=\"12\" fill=\""
			<< StyleColour(style) << "\"/><text x=\"" << (lx + 16) << "\" y=\"" << (top + height + 40)
			<< "\" font-size=\"12\">" << StyleName(style) << "</text>\n";
		lx += 90;
	}
	svg << "</svg>\n";
	return svg.str();
}

// A histogram of the moves to the end of one stage and bot.
std::string MovesHistogram(const StageSummary &s)
{
	const int width = 260, height = 120, left = 30, bottom = 20;
	// Has to come before the minimum and maximum below, which would read past the end of an empty
	// list.
	if(s.moves.empty())
		return "";
	const int lo = *std::min_element(s.moves.begin(), s.moves.end());
	const int hi = *std::max_element(s.moves.begin(), s.moves.end());
	// Picks the smallest whole width that keeps the chart to 20 bins or fewer. A span of 19 gives
	// width 1 and 20 bins; a span of 45 gives 65 / 20 = 3 and 45 / 3 + 1 = 16 bins.
	const int binWidth = std::max(1, (hi - lo + 20) / 20);
	const int bins = (hi - lo) / binWidth + 1;
	std::vector<int> counts(static_cast<size_t>(bins), 0);
	// The largest value falls in the last bin, because the bin count above was worked out from it
	// with the same division.
	for(int m : s.moves)
		++counts[static_cast<size_t>((m - lo) / binWidth)];
	const int most = *std::max_element(counts.begin(), counts.end());
	const double barWidth = static_cast<double>(width - left - 10) / bins;
	std::ostringstream svg;
	svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << (height + bottom + 10)
		<< "\" role=\"img\" aria-label=\"moves to the end, " << StageName(s) << ", " << StyleName(s.style) << "\">\n";
	svg << "<text x=\"" << left << "\" y=\"12\" font-size=\"12\">" << StageName(s) << ", " << StyleName(s.style)
		<< "</text>\n";
	for(int b = 0; b < bins; ++b)
	{
		// Bars are scaled to the fullest bin, which is 100 pixels high and leaves 20 above it for
		// the title. With a fullest bin of 8 runs, a bin of 3 gives 37.5, rounded to 38.
		const int h = static_cast<int>(
			std::lround(static_cast<double>(counts[static_cast<size_t>(b)]) * (height - 20) / std::max(1, most)));
		const int from = lo + b * binWidth;
		svg << "<rect x=\"" << Fixed(left + b * barWidth, 1) << "\" y=\"" << (height - h) << "\" width=\""
			<< Fixed(std::max(1.0, barWidth - 1), 1) << "\" height=\"" << h << "\" fill=\"" << StyleColour(s.style)
			<< "\"><title>" << from;
		// A bin wider than one move is labelled with both ends, inclusive: with a lowest value of
		// 7 and width 3, the second bin reads "10-12".
		if(binWidth > 1)
			svg << "-" << (from + binWidth - 1);
		svg << " moves: " << counts[static_cast<size_t>(b)] << " runs</title></rect>\n";
	}
	svg << "<line x1=\"" << left << "\" y1=\"" << height << "\" x2=\"" << (width - 10) << "\" y2=\"" << height
		<< "\" stroke=\"#333\"/>\n";
	svg << "<text x=\"" << left << "\" y=\"" << (height + 14) << "\" font-size=\"11\">" << lo << "</text>";
	svg << "<text x=\"" << (width - 10) << "\" y=\"" << (height + 14) << "\" font-size=\"11\" text-anchor=\"end\">"
		<< hi << " moves</text>\n";
	svg << "<text x=\"" << (left - 4) << "\" y=\"24\" font-size=\"11\" text-anchor=\"end\">" << most << "</text>\n";
	svg << "</svg>\n";
	return svg.str();
}

} // namespace

namespace {
// The nearest-rank percentile of values already sorted.
double PercentileOfSorted(const std::vector<double> &values, double p)
{
	// Besides giving empty input a value, this keeps the clamp below from getting an upper bound
	// of 0 under its lower bound of 1, which std::clamp doesn't allow.
	if(values.empty())
		return 0.0;
	// Ranks count from 1. The 10th percentile of 25 values is ceil(2.5) = rank 3, index 2; the
	// median of 4 values is rank 2, the lower of the middle two. The clamp makes p = 0 pick the
	// first value.
	const double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
	const size_t index = static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(values.size()))) - 1;
	return values[index];
}
} // namespace

// Takes the values by copy because it sorts them, so the caller's order is left alone.
double Percentile(std::vector<double> values, double p)
{
	std::sort(values.begin(), values.end());
	return PercentileOfSorted(values, p);
}

// Sorting puts the records of one level, stage and bot side by side, so a single pass can cut them
// into groups. The parameter is a copy, and the caller's records stay in their order.
std::vector<StageSummary> Summarise(std::vector<RunRecord> records)
{
	// The run number comes last in the key: it doesn't affect the grouping, but it fixes the order
	// in which each summary lists its moves. ReportJson sorts by the same key, so change the two
	// together.
	std::sort(records.begin(), records.end(), [](const RunRecord &a, const RunRecord &b) {
		return std::make_tuple(a.task.level, a.task.stage, static_cast<int>(a.task.style), a.task.run) <
			std::make_tuple(b.task.level, b.task.stage, static_cast<int>(b.task.style), b.task.run);
	});
	std::vector<StageSummary> out;
	size_t i = 0;
	while(i < records.size())
	{
		// The group is the half-open range from i to j. With 20 runs for each bot, the first pass
		// ends at j = 20 and the next starts there. The record at i always matches itself, so j
		// moves on by at least one and no group is empty.
		size_t j = i;
		const RunTask &first = records[i].task;
		while(j < records.size() && records[j].task.level == first.level && records[j].task.stage == first.stage &&
			records[j].task.style == first.style)
			++j;
		StageSummary s;
		s.level = first.level;
		s.stage = first.stage;
		s.style = first.style;
		std::vector<double> moves, seconds;
		long chainTiles = 0, chainCount = 0, allMoves = 0, noWanted = 0, earned = 0, used = 0;
		for(size_t k = i; k < j; ++k)
		{
			const RunRecord &r = records[k];
			++s.runs;
			s.wins += r.outcome == "win";
			s.fails1 += r.outcome == "fail1";
			s.fails2 += r.outcome == "fail2";
			// Any other outcome text counts as stuck, so the four counters always add up to runs.
			s.stuck += r.outcome != "win" && r.outcome != "fail1" && r.outcome != "fail2";
			moves.push_back(r.moves);
			s.moves.push_back(r.moves);
			// Frames become game seconds at 60 a second: 1800 frames are 30 seconds. ReportJson
			// writes the same 60 into its output as a literal.
			seconds.push_back(static_cast<double>(r.Frames()) / 60.0);
			// Chains are pooled over the whole group, so a run with many chains weighs more in the
			// mean than a short one. Chains of 3, 5 and 4 tiles give 12 / 3 = 4.
			for(int c : r.chains)
			{
				chainTiles += c;
				++chainCount;
				s.chainLongest = std::max(s.chainLongest, c);
			}
			allMoves += r.moves;
			noWanted += r.noWantedChain;
			earned += r.bombsEarned;
			used += r.bombsUsed;
		}
		// Sorted once for all six figures (and no copies for the compiler to misjudge).
		std::sort(moves.begin(), moves.end());
		std::sort(seconds.begin(), seconds.end());
		s.movesMedian = PercentileOfSorted(moves, 50);
		s.movesP10 = PercentileOfSorted(moves, 10);
		s.movesP90 = PercentileOfSorted(moves, 90);
		s.secondsMedian = PercentileOfSorted(seconds, 50);
		s.secondsP10 = PercentileOfSorted(seconds, 10);
		s.secondsP90 = PercentileOfSorted(seconds, 90);
		// A group whose runs made no move has no chains, and the mean is then 0. The share below
		// guards against zero moves in the same way, while the bomb figures can divide by runs,
		// which is at least 1 here.
		s.chainMean = chainCount ? static_cast<double>(chainTiles) / static_cast<double>(chainCount) : 0.0;
		s.noWantedShare = allMoves ? static_cast<double>(noWanted) / static_cast<double>(allMoves) : 0.0;
		s.bombsEarned = static_cast<double>(earned) / s.runs;
		s.bombsUsed = static_cast<double>(used) / s.runs;
		out.push_back(std::move(s));
		// The next group starts where this one stopped; without this step the loop would summarise
		// the same group forever.
		i = j;
	}
	return out;
}

std::string TerminalTable(const std::vector<StageSummary> &summaries)
{
	// Names and widths are matched to the cells below by position, so a column must be added to
	// both lists at the same place. A width counts characters and leaves out the two spaces
	// between columns.
	const std::vector<std::pair<std::string, size_t>> columns = {{"level", 5}, {"stage", 5}, {"bot", 8}, {"runs", 5},
		{"win", 7}, {"fail 1", 7}, {"fail 2", 7}, {"stuck", 6}, {"moves p10/med/p90", 17}, {"chain", 6},
		{"bombs +/-", 10}, {"no wanted", 9}, {"time med (p90)", 15}};
	std::ostringstream out;
	for(size_t c = 0; c < columns.size(); ++c)
		out << (c ? "  " : "")
			<< (c < 3 ? PadRight(columns[c].first, columns[c].second) : PadLeft(columns[c].first, columns[c].second));
	out << "\n";
	for(const StageSummary &s : summaries)
	{
		// Move percentiles are values some run had, so they are whole numbers and lose nothing
		// when printed without decimals, as in "12 / 18 / 25".
		const std::vector<std::string> cells = {std::to_string(s.level), std::to_string(s.stage), StyleName(s.style),
			std::to_string(s.runs), Percent(s.Rate(s.wins)), Percent(s.Rate(s.fails1)), Percent(s.Rate(s.fails2)),
			std::to_string(s.stuck),
			Fixed(s.movesP10, 0) + " / " + Fixed(s.movesMedian, 0) + " / " + Fixed(s.movesP90, 0),
			Fixed(s.chainMean, 2), Fixed(s.bombsEarned, 2) + "/" + Fixed(s.bombsUsed, 2), Percent(s.noWantedShare),
			Fixed(s.secondsMedian, 1) + "s (" + Fixed(s.secondsP90, 1) + "s)"};
		// The first three columns name the row and are set left; the figures are set right so that
		// their digits line up.
		for(size_t c = 0; c < cells.size(); ++c)
			out << (c ? "  " : "")
				<< (c < 3 ? PadRight(cells[c], columns[c].second) : PadLeft(cells[c], columns[c].second));
		out << "\n";
	}
	return out.str();
}

// Rates and shares go out as fractions from 0 to 1, where the table and the page show percentages.
nlohmann::json ReportJson(const ReportInfo &info, const std::vector<StageSummary> &summaries,
	const std::vector<RunRecord> &records)
{
	nlohmann::json stages = nlohmann::json::array();
	for(const StageSummary &s : summaries)
		stages.push_back({{"level", s.level}, {"stage", s.stage}, {"bot", StyleName(s.style)}, {"runs", s.runs},
			{"wins", s.wins}, {"fails1", s.fails1}, {"fails2", s.fails2}, {"stuck", s.stuck},
			{"winRate", s.Rate(s.wins)}, {"failRate1", s.Rate(s.fails1)}, {"failRate2", s.Rate(s.fails2)},
			{"movesMedian", s.movesMedian}, {"movesP10", s.movesP10}, {"movesP90", s.movesP90},
			{"chainMean", s.chainMean}, {"chainLongest", s.chainLongest}, {"bombsEarnedPerRun", s.bombsEarned},
			{"bombsUsedPerRun", s.bombsUsed}, {"noWantedShare", s.noWantedShare}, {"secondsMedian", s.secondsMedian},
			{"secondsP10", s.secondsP10}, {"secondsP90", s.secondsP90}});
	// Sorts a copy, as the argument is const, so the output doesn't depend on the order in which
	// the runs were handed in.
	std::vector<RunRecord> sorted = records;
	std::sort(sorted.begin(), sorted.end(), [](const RunRecord &a, const RunRecord &b) {
		return std::make_tuple(a.task.level, a.task.stage, static_cast<int>(a.task.style), a.task.run) <
			std::make_tuple(b.task.level, b.task.stage, static_cast<int>(b.task.style), b.task.run);
	});
	nlohmann::json runs = nlohmann::json::array();
	// Each run is written by ToJson, the form that RecordFromJson reads back.
	for(const RunRecord &r : sorted)
		runs.push_back(ToJson(r));
	return {{"seed", info.seed}, {"runsPerStage", info.runs}, {"scene", info.scene}, {"framesPerSecond", 60},
		{"stages", stages}, {"runs", runs}};
}

// Only the scene name is escaped; the other inserted values are numbers, style names or markup
// built here.
std::string ReportHtml(const ReportInfo &info, const std::vector<StageSummary> &summaries)
{
	std::ostringstream html;
	html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
		 << "<title>Wishlink balance report</title>\n<style>\n"
		 << "body{font-family:sans-serif;margin:24px;color:#222;background:#fff}\n"
		 << "table{border-collapse:collapse;font-size:13px}th,td{padding:4px 8px;border-bottom:1px solid #ddd}\n"
		 << "td{text-align:right;white-space:nowrap}td.l{text-align:left}th{background:#f4f4f4}\n"
		 << ".hist{display:flex;flex-wrap:wrap;gap:8px}\n</style>\n</head>\n<body>\n";
	// The frames per tile come from the constant that the drag itself uses, so this sentence stays
	// true when the pace changes.
	html << "<h1>Wishlink balance report</h1>\n<p>Scene " << Escape(info.scene) << ", seed " << info.seed << ", "
		 << info.runs << " runs per stage and bot. Times are game time at 60 frames a second, from the start "
		 << "button to the frame the stage is judged; a bot rests " << FramesPerTile
		 << " frames on each tile it drags and waits for the collected tiles to land.</p>\n";
	html << "<h2>Per stage</h2>\n<table>\n<tr><th>level</th><th>stage</th><th>bot</th><th>runs</th><th>win</th>"
		 << "<th>fail slot 1</th><th>fail slot 2</th><th>stuck</th><th>moves p10</th><th>median</th>"
		 << "<th>p90</th><th>mean chain</th><th>longest</th><th>bombs earned</th><th>bombs used</th>"
		 << "<th>no wanted chain</th><th>time median</th><th>p10</th><th>p90</th></tr>\n";
	// The 19 cells follow the 19 headings above by position alone, so both must change together.
	for(const StageSummary &s : summaries)
		html << "<tr><td class=\"l\">" << s.level << "</td><td class=\"l\">" << s.stage << "</td><td class=\"l\">"
			 << StyleName(s.style) << "</td><td>" << s.runs << "</td><td>" << Percent(s.Rate(s.wins)) << "</td><td>"
			 << Percent(s.Rate(s.fails1)) << "</td><td>" << Percent(s.Rate(s.fails2)) << "</td><td>" << s.stuck
			 << "</td><td>" << Fixed(s.movesP10, 0) << "</td><td>" << Fixed(s.movesMedian, 0) << "</td><td>"
			 << Fixed(s.movesP90, 0) << "</td><td>" << Fixed(s.chainMean, 2) << "</td><td>" << s.chainLongest
			 << "</td><td>" << Fixed(s.bombsEarned, 2) << "</td><td>" << Fixed(s.bombsUsed, 2) << "</td><td>"
			 << Percent(s.noWantedShare) << "</td><td>" << Fixed(s.secondsMedian, 1) << " s</td><td>"
			 << Fixed(s.secondsP10, 1) << " s</td><td>" << Fixed(s.secondsP90, 1) << " s</td></tr>\n";
	html << "</table>\n<p>Bombs are per run; no wanted chain is the share of moves made when no chain could start "
		 << "on the wanted kind.</p>\n";
	html << "<h2>Win rate per stage</h2>\n" << WinRateChart(summaries);
	html << "<h2>Moves to the end</h2>\n<div class=\"hist\">\n";
	// A summary without moves yields an empty string and so leaves no gap in the row of charts.
	for(const StageSummary &s : summaries)
		html << MovesHistogram(s);
	html << "</div>\n</body>\n</html>\n";
	return html.str();
}

} // namespace balance
