// The tune notation. A source is a list of statements, one a line; a word
// starting with `#` begins a comment. Instrument, track and grid statements open a block that
// the following lines fill until the next statement keyword.
//
//   title "Underwater"          song name (27 characters)
//   speed 6 / tempo 125         ticks per row, and beats per minute
//   channels 6                  1..16
//   amplify 48                  mixing amplification 1..127 (128: by channel count)
//   globalvol 64                0..64
//   pan 32 96 64 ...            per channel, 0 left .. 64 centre .. 128 right
//
//   instrument 1 "Glass Pluck"  then synthesis lines (see synth.h):
//     wave sine|triangle|square|saw|noise    pulse 0.25    detune 8    sub 0.5
//     envelope ATTACK DECAY SUSTAIN          (or attack / decay / sustain lines)
//     sweep SEMITONES [TIME]      noise LEVEL [DECAY]
//     lowpass HZ [Q [END_HZ]]     highpass HZ [Q]
//     volume 0..64   period SAMPLES   rate HZ   freq HZ   store signed|delta
//
//   alias K = C-4 05 v40        a name for a cell, used in tracks
//
//   track bassA ins 02          one channel of 64 rows: one token per row,
//     C-2 . . . G-1 . . .       "." empty, a cell with parts joined by ":"
//     [ A#1 . ]x4 | ...         (C-4:v20:047), an alias (K, K:v20), groups
//                               [ ... ]xN; "|" is only for the eye. A track
//                               shorter than 64 rows repeats to fill them.
//   pattern verse: bassA arpA+5 arpA>3:v18 - drums
//                               channels left to right: a track, "-" for an
//                               empty channel; a track may be transposed
//                               (+5, -12), delayed by rows (>3, an echo) and
//                               played at a volume (:v18)
//   grid fill                   a pattern written out row by row, channels
//     C-4 01 v40 ... | --- .. ... A04 | ...    separated by "|" (64 rows at most;
//     ---                       blank lines are skipped, so write an empty
//                               row as "---")
//
//   order intro verse*2 fill    the play order (patterns by name, *N repeats)
#include "tools/tunec/tune_compiler.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "tools/tunec/cell_syntax.h"
#include "tools/tunec/synth.h"

namespace tunec {
namespace {

// These words end an open block wherever they start a line, because run looks here before it looks
// at the block. A keyword added here also needs its own branch in statement, whose chain has no
// final else.
const std::set<std::string> kStatements = {"title",      "speed", "tempo", "channels", "amplify", "globalvol", "pan",
                                           "instrument", "alias", "track", "pattern",  "grid",    "order"};

struct Line {
    int number = 0;
    std::vector<std::string> words;
};

// Tokens stay as written, each with its line, until expand_track reads them. An alias may
// therefore be defined further down than the track that uses it. Instrument 0 means that the track
// names no default.
struct TrackDef {
    int line = 0;
    int instrument = 0;
    std::vector<std::pair<int, std::string>> tokens;  // (line, token)
};

// is_grid decides which of the two lists is filled. Both hold unread text, which is resolved in
// finish, so a pattern may name tracks that come later in the source.
struct PatternDef {
    std::string name;
    int line = 0;
    bool is_grid = false;
    std::vector<std::pair<int, std::string>> track_refs;  // pattern form
    std::vector<Line> rows;                               // grid form (whole lines)
};

// Splits a line into words; a "quoted text" is one word (kept with its
// quotes), and a word starting with `#` begins a comment.
std::vector<std::string> split_words(const std::string& text, int line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (char c : text) {
        if (quoted) {
            word.push_back(c);
            // The closing quote does not end the word. Text glued on behind it joins the same
            // word, and unquote then refuses it because the last character is no quote.
            if (c == '"') quoted = false;
        } else if (c == '#' && word.empty()) {
            break;  // a comment; a '#' inside a word is a sharp (C#4)
        } else if (c == '"') {
            word.push_back(c);
            quoted = true;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (quoted) throw TuneError(line, "unterminated quote");
    if (!word.empty()) words.push_back(word);
    return words;
}

std::string unquote(const std::string& word, int line) {
    if (word.size() < 2 || word.front() != '"' || word.back() != '"')
        throw TuneError(line, "expected \"quoted text\", got " + word);
    return word.substr(1, word.size() - 2);
}

// Comparing `used` with the length refuses words that convert only in part: "12x" stops after two
// characters of three. The finite test is needed because stod also accepts words such as inf and
// nan.
double number_of(const std::string& word, int line) {
    size_t used = 0;
    double value = 0;
    try {
        value = std::stod(word, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != word.size() || !std::isfinite(value)) throw TuneError(line, "expected a number, got '" + word + "'");
    return value;
}

int integer_of(const std::string& word, int line, int low, int high) {
    double value = number_of(word, line);
    // Going through double means that 4.0 counts as whole while 2.5 does not. The range is tested
    // before the cast, so callers that narrow the result to uint8_t lose nothing as long as their
    // own limits fit in a byte.
    if (value != std::floor(value) || value < low || value > high)
        throw TuneError(
            line, "expected a whole number " + std::to_string(low) + ".." + std::to_string(high) + ", got " + word);
    return static_cast<int>(value);
}

// A track as a pattern uses it: name[+N|-N][>D][:vVV] -- transposed by N
// semitones, delayed by D rows, its notes at volume VV (notes that carry a
// volume of their own are scaled by VV out of 40 hex instead).
struct TrackRef {
    std::string name;
    int transpose = 0;
    int delay = 0;
    // -1 means no volume was given; 0 cannot serve for that, since :v00 is a valid request.
    int volume = -1;
};

// Suffixes are cut off from the right, so they must be written in the order transpose, delay,
// volume. "arpA+5>3:v18" first yields volume 24 and leaves "arpA+5>3", then delay 3 and "arpA+5",
// then transpose 5 and the name "arpA". With the delay before the transpose, "3+5" would be read
// as the delay and refused.
TrackRef parse_track_ref(const std::string& ref, int line) {
    TrackRef use;
    std::string text = ref;
    size_t colon = text.find(':');
    if (colon != std::string::npos) {
        dsmf::Cell probe;
        std::string part = text.substr(colon + 1);
        bool known = false;
        try {
            // The length and the leading v are tested first because apply_cell_part would also
            // accept a note or an effect here, and probe.volume would then not hold what the
            // pattern asked for.
            known = part.size() == 3 && (part[0] == 'v' || part[0] == 'V') && apply_cell_part(part, probe);
        } catch (const std::invalid_argument& error) {
            throw TuneError(line, error.what());
        }
        if (!known) throw TuneError(line, "after ':' a track takes a volume such as v20, not '" + part + "'");
        use.volume = probe.volume;
        text.erase(colon);
    }
    size_t gt = text.find('>');
    if (gt != std::string::npos) {
        use.delay = integer_of(text.substr(gt + 1), line, 0, dsmf::kRowsPerPattern - 1);
        text.erase(gt);
    }
    // The search starts at the second character, so a sign in first place belongs to the name. A
    // later '+' or '-' is taken as a transposition: "bass-2" means track "bass" two semitones
    // down, even if a track called "bass-2" exists.
    size_t sign = text.find_first_of("+-", 1);
    if (sign != std::string::npos) {
        use.transpose = integer_of(text.substr(sign), line, -96, 96);
        text.erase(sign);
    }
    use.name = text;
    return use;
}

// Works in two stages. run reads the source line by line and only collects definitions; finish
// then renders the instruments, builds the patterns and lays out the order list. Names are looked
// up in the second stage, which is why the source may use them before they are defined. The
// members pile up during a run, so one object serves one source.
class Compiler {
public:
    dsmf::Song run(const std::string& source);

private:
    void statement(const Line& line);
    void instrument_line(const Line& line);
    void finish();
    dsmf::Cell read_cell(const std::string& token, int line, int default_instrument, bool allow_alias = true);
    std::vector<dsmf::Cell> expand_track(const std::string& name);
    dsmf::Pattern build_pattern(const PatternDef& def);
    dsmf::Pattern build_grid(const PatternDef& def);
    void check_instrument_numbers(const dsmf::Pattern& pattern, int line);

    // Tells run where a line that starts with no keyword belongs.
    enum class Block { kNone, kInstrument, kTrack, kGrid } block_ = Block::kNone;
    dsmf::Song song_;
    // Lets finish tell a source that sets its own panning from one that needs the default spread.
    bool pan_given_ = false;
    // In source order until finish sorts them. While an instrument block is open, its setting
    // lines go to the last entry.
    std::vector<InstrumentSpec> instruments_;
    std::map<std::string, std::pair<int, std::string>> aliases_;  // name -> (line, cell text)
    std::map<std::string, TrackDef> tracks_;
    std::string current_track_;
    std::vector<PatternDef> patterns_;
    std::vector<std::pair<int, std::string>> order_;
    // Tracks already expanded to full pattern length, by name. They are stored as written, without
    // transposition, delay or track volume, because different patterns may use the same track with
    // different ones.
    std::map<std::string, std::vector<dsmf::Cell>> expanded_;
};

dsmf::Song Compiler::run(const std::string& source) {
    std::istringstream in(source);
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        Line line{number, split_words(text, number)};
        // Blank and comment-only lines stop here, so the code below can rely on words[0]. It also
        // means that they add no row to a grid.
        if (line.words.empty()) continue;
        if (kStatements.count(line.words[0])) {
            statement(line);
        } else if (block_ == Block::kInstrument) {
            instrument_line(line);
        } else if (block_ == Block::kTrack) {
            for (const auto& word : line.words) tracks_[current_track_].tokens.emplace_back(number, word);
        } else if (block_ == Block::kGrid) {
            // A grid keeps whole lines because one line is one row, whereas a track is a plain run
            // of tokens whose line breaks carry no meaning.
            patterns_.back().rows.push_back(line);
        } else {
            throw TuneError(number, "unknown statement '" + line.words[0] + "'");
        }
    }
    finish();
    return song_;
}

void Compiler::statement(const Line& line) {
    const auto& w = line.words;
    const std::string& keyword = w[0];
    const int n = line.number;
    // Each statement closes the open block, and the instrument, track and grid branches open a new
    // one. After a statement such as speed, a line without a keyword is therefore an error and
    // does not slip into an earlier block.
    block_ = Block::kNone;
    auto need = [&](size_t count) {
        if (w.size() != count + 1) throw TuneError(n, "'" + keyword + "' takes " + std::to_string(count) + " value(s)");
    };

    if (keyword == "title") {
        need(1);
        song_.name = unquote(w[1], n);
        if (song_.name.size() > 27) throw TuneError(n, "title longer than 27 characters");
    } else if (keyword == "speed") {
        need(1);
        song_.speed = static_cast<uint8_t>(integer_of(w[1], n, 1, 31));
    } else if (keyword == "tempo") {
        need(1);
        song_.tempo = static_cast<uint8_t>(integer_of(w[1], n, 32, 255));
    } else if (keyword == "channels") {
        need(1);
        // May stand after the patterns in the source, since tracks and grid cells are counted
        // against it only in finish.
        song_.channels = integer_of(w[1], n, 1, dsmf::kMaxChannels);
    } else if (keyword == "amplify") {
        need(1);
        song_.amplification = static_cast<uint8_t>(integer_of(w[1], n, 1, 128));
    } else if (keyword == "globalvol") {
        need(1);
        song_.global_volume = static_cast<uint8_t>(integer_of(w[1], n, 0, 64));
    } else if (keyword == "pan") {
        if (w.size() < 2 || w.size() > dsmf::kMaxChannels + 1) throw TuneError(n, "'pan' takes 1..16 values");
        // Writes just the channels that are listed. After "pan 32 96" the channels from the third
        // on keep what song_ held before, because pan_given_ switches off the default spread as a
        // whole.
        for (size_t i = 1; i < w.size(); ++i) song_.panning[i - 1] = static_cast<uint8_t>(integer_of(w[i], n, 0, 128));
        pan_given_ = true;
    } else if (keyword == "instrument") {
        need(2);
        InstrumentSpec spec;
        spec.number = integer_of(w[1], n, 1, dsmf::kMaxInstruments);
        spec.name = unquote(w[2], n);
        spec.line = n;
        for (const auto& other : instruments_)
            if (other.number == spec.number) throw TuneError(n, "instrument " + w[1] + " is defined twice");
        instruments_.push_back(spec);
        block_ = Block::kInstrument;
    } else if (keyword == "alias") {
        if (w.size() < 4 || w[2] != "=") throw TuneError(n, "write: alias NAME = C-4 01 v40");
        const std::string& name = w[1];
        dsmf::Cell probe;
        bool looks_like_part = false;
        try {
            // Tries the name as a cell part on a throwaway cell. A part with a bad value, such as
            // v41 or 00, throws and counts as a part too. Without this test an alias could hide a
            // real note or effect, because read_cell looks for aliases first.
            looks_like_part = apply_cell_part(name, probe);
        } catch (const std::invalid_argument&) {
            looks_like_part = true;
        }
        if (looks_like_part || name == "." || name.find_first_of(":[]|") != std::string::npos ||
            kStatements.count(name))
            throw TuneError(n, "alias name '" + name + "' could be read as something else");
        if (aliases_.count(name)) throw TuneError(n, "alias " + name + " is defined twice");
        std::string cell;
        // Joins the words into the form a track token has: C-4 05 v40 becomes "C-4:05:v40", which
        // read_cell can take apart again. The text is not checked here but when a track uses the
        // alias.
        for (size_t i = 3; i < w.size(); ++i) cell += (i > 3 ? ":" : "") + w[i];
        aliases_[name] = {n, cell};
    } else if (keyword == "track") {
        // track NAME [ins NN] [: rows...]
        std::vector<std::string> header;
        size_t next = 1;
        bool body = false;
        // Collects header words up to and including the one that ends in a colon, and leaves
        // `next` on the first row token. "track bassA ins 02: C-2 ." gives the header bassA, ins,
        // 02 and starts the rows at C-2. A colon standing alone ends the header without adding a
        // word.
        for (; next < w.size() && !body; ++next) {
            std::string word = w[next];
            if (!word.empty() && word.back() == ':') {
                word.pop_back();
                body = true;
            }
            if (!word.empty()) header.push_back(word);
        }
        if (!body) next = w.size();
        if (header.empty() || (header.size() != 1 && (header.size() != 3 || header[1] != "ins")))
            throw TuneError(n, "write: track NAME [ins NN] [: rows]");
        const std::string& name = header[0];
        if (tracks_.count(name)) throw TuneError(n, "track " + name + " is defined twice");
        TrackDef def;
        def.line = n;
        if (header.size() == 3) def.instrument = integer_of(header[2], n, 1, dsmf::kMaxInstruments);
        for (; next < w.size(); ++next) def.tokens.emplace_back(n, w[next]);
        tracks_[name] = def;
        current_track_ = name;
        block_ = Block::kTrack;
    } else if (keyword == "pattern" || keyword == "grid") {
        if (w.size() < 2) throw TuneError(n, "a " + keyword + " needs a name");
        PatternDef def;
        def.name = w[1];
        def.line = n;
        def.is_grid = keyword == "grid";
        size_t next = 2;
        // The colon is optional and may be glued to the name or stand apart, so "verse:", "verse
        // :" and "verse" all define the name "verse".
        if (def.name.size() > 1 && def.name.back() == ':')
            def.name.pop_back();
        else if (next < w.size() && w[next] == ":")
            ++next;
        // Grids and patterns share one set of names, because the order list refers to both in the
        // same way.
        for (const auto& other : patterns_)
            if (other.name == def.name) throw TuneError(n, "pattern " + def.name + " is defined twice");
        if (def.is_grid) {
            if (next < w.size()) throw TuneError(n, "a grid's rows go on the lines below it");
            block_ = Block::kGrid;
        } else {
            // No block is opened for this form, so all the tracks of a pattern have to stand on
            // its own line.
            for (; next < w.size(); ++next) def.track_refs.emplace_back(n, w[next]);
        }
        patterns_.push_back(def);
    } else if (keyword == "order") {
        // Several order statements add up to one list, in source order.
        for (size_t i = 1; i < w.size(); ++i) order_.emplace_back(n, w[i]);
    }
}

// Applies one setting to the instrument opened last; a repeated setting overrides the earlier one.
// Apart from the whole-number settings and the filter Q, values are not range-checked here:
// render_instrument does that in finish, and its errors are reported at the line of the instrument
// statement.
void Compiler::instrument_line(const Line& line) {
    InstrumentSpec& spec = instruments_.back();
    const auto& w = line.words;
    const int n = line.number;
    const std::string& key = w[0];
    auto value = [&](size_t i) { return number_of(w.at(i), n); };
    // The limits count the values without the keyword. It has to run before w[1] is used, because
    // a setting may stand alone on its line. Optional values that are left out keep what the spec
    // already holds.
    auto need = [&](size_t low, size_t high) {
        if (w.size() - 1 < low || w.size() - 1 > high) throw TuneError(n, "wrong number of values for '" + key + "'");
    };

    if (key == "wave") {
        need(1, 1);
        static const std::map<std::string, Wave> kWaves = {{"sine", Wave::kSine},
                                                           {"triangle", Wave::kTriangle},
                                                           {"square", Wave::kSquare},
                                                           {"saw", Wave::kSaw},
                                                           {"noise", Wave::kNoise}};
        auto found = kWaves.find(w[1]);
        if (found == kWaves.end())
            throw TuneError(n, "unknown wave '" + w[1] + "' (sine, triangle, square, saw, noise)");
        spec.wave = found->second;
    } else if (key == "pulse") {
        need(1, 1);
        spec.pulse = value(1);
    } else if (key == "detune") {
        need(1, 1);
        spec.detune_cents = value(1);
    } else if (key == "sub") {
        need(1, 1);
        spec.sub = value(1);
    } else if (key == "noise") {
        need(1, 2);
        spec.noise = value(1);
        if (w.size() > 2) spec.noise_decay = value(2);
    } else if (key == "sweep") {
        need(1, 2);
        spec.sweep_semitones = value(1);
        if (w.size() > 2) spec.sweep_time = value(2);
    } else if (key == "envelope") {
        need(3, 3);
        spec.attack = value(1);
        spec.decay = value(2);
        spec.sustain = value(3);
    } else if (key == "attack") {
        need(1, 1);
        spec.attack = value(1);
    } else if (key == "decay") {
        need(1, 1);
        spec.decay = value(1);
    } else if (key == "sustain") {
        need(1, 1);
        spec.sustain = value(1);
    } else if (key == "lowpass") {
        need(1, 3);
        spec.lowpass = value(1);
        if (w.size() > 2) spec.lowpass_q = value(2);
        if (w.size() > 3) spec.lowpass_end = value(3);
    } else if (key == "highpass") {
        need(1, 2);
        spec.highpass = value(1);
        if (w.size() > 2) spec.highpass_q = value(2);
    } else if (key == "volume") {
        need(1, 1);
        spec.volume = integer_of(w[1], n, 0, 64);
    } else if (key == "period") {
        need(1, 1);
        spec.period = integer_of(w[1], n, 8, 1024);
    } else if (key == "rate") {
        need(1, 1);
        spec.rate = integer_of(w[1], n, 2000, 65535);
    } else if (key == "freq") {
        need(1, 1);
        spec.freq = value(1);
    } else if (key == "store") {
        need(1, 1);
        if (w[1] == "signed")
            spec.storage = dsmf::SampleStorage::kSigned;
        else if (w[1] == "delta")
            spec.storage = dsmf::SampleStorage::kDelta;
        else
            throw TuneError(n, "store is 'signed' or 'delta'");
    } else {
        throw TuneError(n, "unknown instrument setting '" + key + "'");
    }
    // The filters divide by Q and render_instrument does not test it, so a zero has to be stopped
    // here. Checking after each setting puts the error on the line that caused it.
    if ((spec.lowpass_q <= 0 || spec.highpass_q <= 0)) throw TuneError(n, "filter Q must be above 0");
}

// Turns one track token into a cell by applying its colon-separated parts from left to right. An
// alias can stand only in first place, and the parts behind it override it: with K = C-4 05 v40,
// the token "K:v20" is C-4 on instrument 5 at volume 32.
dsmf::Cell Compiler::read_cell(const std::string& token, int line, int default_instrument, bool allow_alias) {
    dsmf::Cell cell;
    if (token == ".") return cell;
    std::vector<std::string> parts;
    std::string part;
    for (char c : token) {
        if (c == ':') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    // Adds the last piece even when it is empty, so parts[0] exists. A trailing colon thus leaves
    // an empty part, which is refused below as unreadable.
    parts.push_back(part);
    size_t first = 0;
    auto alias = aliases_.find(parts[0]);
    if (allow_alias && alias != aliases_.end()) {
        // Reading the alias with allow_alias off keeps aliases from naming each other, so this
        // goes one level deep at most. Errors inside it point at the line of the alias. The
        // default instrument is 0 here, so the track's own default can still fill the gap below.
        cell = read_cell(alias->second.second, alias->second.first, 0, false);
        first = 1;
    }
    for (size_t i = first; i < parts.size(); ++i) {
        bool known = false;
        try {
            known = apply_cell_part(parts[i], cell);
        } catch (const std::invalid_argument& error) {
            throw TuneError(line, error.what());
        }
        if (!known) throw TuneError(line, "cannot read '" + parts[i] + "' (a note, 01, v40, A0F, or an alias)");
    }
    // Only a cell with a note takes the track's instrument. Note off has note 0, so it passes
    // without one, as does a cell holding just a volume or an effect.
    if (cell.note && !cell.instrument) cell.instrument = static_cast<uint8_t>(default_instrument);
    return cell;
}

std::vector<dsmf::Cell> Compiler::expand_track(const std::string& name) {
    auto done = expanded_.find(name);
    if (done != expanded_.end()) return done->second;
    // at() throws std::out_of_range for an unknown name, which would carry no source line;
    // build_pattern therefore looks the name up first.
    const TrackDef& def = tracks_.at(name);

    // Brackets may be glued to cells ("[K", "h]x4"): split them off first.
    std::vector<std::pair<int, std::string>> tokens;
    for (const auto& [line, word] : def.tokens) {
        if (word == "|") continue;
        std::string rest = word;
        // Opening brackets may pile up in one word, but closing ones may not: "]]" stays a single
        // token and is refused as a bad repeat, so nested groups need a space between their ends.
        while (!rest.empty() && rest[0] == '[') {
            tokens.emplace_back(line, "[");
            rest.erase(0, 1);
        }
        size_t close = rest.find(']');
        if (close == std::string::npos) {
            if (!rest.empty()) tokens.emplace_back(line, rest);
            continue;
        }
        if (close > 0) tokens.emplace_back(line, rest.substr(0, close));
        tokens.emplace_back(line, rest.substr(close));
    }

    size_t at = 0;
    // Reads cells up to the end of the current group and calls itself for a nested one. All levels
    // share `at`, so each continues where the inner one stopped. `inside` tells whether a ']' is
    // expected or is an error.
    std::function<std::vector<dsmf::Cell>(bool)> sequence = [&](bool inside) {
        std::vector<dsmf::Cell> cells;
        while (at < tokens.size()) {
            const auto& [line, token] = tokens[at];
            if (token == "[") {
                ++at;
                std::vector<dsmf::Cell> group = sequence(true);
                // The inner call has just stepped past its closing token, so that token, with its
                // repeat count, is the one before `at`. A plain "]" plays the group once; "[ A#1 .
                // ]x4" adds eight rows.
                const auto& [close_line, close] = tokens[at - 1];
                int times = 1;
                if (close.size() > 1) {
                    if (close[1] != 'x' && close[1] != '*') throw TuneError(close_line, "write a repeat as ]x4");
                    times = integer_of(close.substr(2), close_line, 1, 64);
                }
                for (int i = 0; i < times; ++i) cells.insert(cells.end(), group.begin(), group.end());
            } else if (token[0] == ']') {
                if (!inside) throw TuneError(line, "']' without '['");
                ++at;
                return cells;
            } else {
                cells.push_back(read_cell(token, line, def.instrument));
                ++at;
            }
        }
        if (inside) throw TuneError(def.line, "track " + name + ": '[' without ']'");
        return cells;
    };
    std::vector<dsmf::Cell> cells = sequence(false);

    // The empty test must come first, as the remainder would otherwise divide by zero. Twelve rows
    // are refused because 64 leaves 4 over, and the copies would not end with the pattern.
    if (cells.empty() || cells.size() > dsmf::kRowsPerPattern || dsmf::kRowsPerPattern % cells.size() != 0)
        throw TuneError(def.line, "track " + name + " has " + std::to_string(cells.size()) +
                                      " rows; it needs 64, or a length that repeats into 64 (1, 2, 4, 8, 16, 32)");
    std::vector<dsmf::Cell> rows;
    while (rows.size() < dsmf::kRowsPerPattern) rows.insert(rows.end(), cells.begin(), cells.end());
    expanded_[name] = rows;
    return rows;
}

dsmf::Pattern Compiler::build_pattern(const PatternDef& def) {
    if (static_cast<int>(def.track_refs.size()) > song_.channels)
        throw TuneError(def.line, "pattern " + def.name + " names more tracks than there are channels");
    dsmf::Pattern pattern;
    for (size_t channel = 0; channel < def.track_refs.size(); ++channel) {
        const auto& [line, ref] = def.track_refs[channel];
        // The cells of a skipped channel keep their default state, and so do those of channels
        // beyond the last track named.
        if (ref == "-") continue;
        TrackRef use = parse_track_ref(ref, line);
        if (!tracks_.count(use.name)) throw TuneError(line, "no track named '" + use.name + "'");
        std::vector<dsmf::Cell> rows = expand_track(use.name);
        // The lookup adds a full pattern length so that the index never goes negative: with a
        // delay of 3, row 0 reads track row 61 and row 3 reads track row 0.
        for (int row = 0; row < dsmf::kRowsPerPattern; ++row) {
            // A delayed track wraps around: its last rows open the pattern,
            // which is what the previous pattern played when it repeats.
            dsmf::Cell cell = rows[(row - use.delay + dsmf::kRowsPerPattern) % dsmf::kRowsPerPattern];
            // Transposition and track volume apply to notes alone. Note offs and cells with just a
            // volume or effect pass through unchanged, so a note off stays silent at any track
            // volume.
            if (cell.note) {
                // Computed as an int, so that a sum below the lowest note is caught before it is
                // narrowed to a byte.
                int note = cell.note + use.transpose;
                if (note < dsmf::kLowestNote || note > dsmf::kHighestNote)
                    throw TuneError(line, ref + " moves a note out of C-0..B-8 (row " + std::to_string(row) + ")");
                cell.note = static_cast<uint8_t>(note);
                // A note without a volume takes the track's as it is; otherwise the two are
                // multiplied, with 64 as full level and 32 added to round to nearest. A note at 21
                // on a track at 32 gives (672 + 32) / 64 = 11.
                if (use.volume >= 0) cell.volume = cell.volume < 0 ? use.volume : (cell.volume * use.volume + 32) / 64;
            }
            pattern.rows[row][channel] = cell;
        }
    }
    return pattern;
}

// Fills the pattern straight from the source lines. Words go to the current channel until a "|"
// moves on to the next. Aliases and default instruments belong to tracks and do not work here, so
// a note without a number keeps instrument 0. Rows beyond the last line stay empty.
dsmf::Pattern Compiler::build_grid(const PatternDef& def) {
    if (def.rows.size() > dsmf::kRowsPerPattern)
        throw TuneError(def.line, "grid " + def.name + " has more than 64 rows");
    dsmf::Pattern pattern;
    for (size_t row = 0; row < def.rows.size(); ++row) {
        const Line& line = def.rows[row];
        int channel = 0;
        for (const auto& word : line.words) {
            if (word == "|") {
                ++channel;
                // The bar itself is counted, so one behind the last channel's cell is refused even
                // with nothing after it.
                if (channel >= song_.channels) throw TuneError(line.number, "more cells than channels");
                continue;
            }
            dsmf::Cell& cell = pattern.rows[row][channel];
            bool known = false;
            try {
                known = apply_cell_part(word, cell);
            } catch (const std::invalid_argument& error) {
                throw TuneError(line.number, error.what());
            }
            if (!known) throw TuneError(line.number, "cannot read '" + word + "' in a grid row");
        }
    }
    return pattern;
}

// Comparing with the count is enough because finish has already made sure that the numbers run
// from 1 without gaps. Instrument 0 means none and passes. The error names the line where the
// pattern starts, not the row.
void Compiler::check_instrument_numbers(const dsmf::Pattern& pattern, int line) {
    for (const auto& row : pattern.rows)
        for (const auto& cell : row)
            if (cell.instrument > instruments_.size())
                throw TuneError(line, "instrument " + std::to_string(cell.instrument) + " is used but not defined");
}

void Compiler::finish() {
    if (instruments_.empty()) throw TuneError(0, "no instruments");
    if (patterns_.empty()) throw TuneError(0, "no patterns");
    if (order_.empty()) throw TuneError(0, "no order list");
    if (patterns_.size() > dsmf::kMaxPatterns) throw TuneError(0, "more than 128 patterns");
    // In each group of four channels the outer two go to 40 and the inner two to 88, 24 steps
    // either side of the centre at 64.
    if (!pan_given_)
        for (int channel = 0; channel < dsmf::kMaxChannels; ++channel)
            song_.panning[channel] = (channel % 4 == 0 || channel % 4 == 3) ? 40 : 88;

    // Instruments are numbered by their place in the file, so the numbers
    // in the source must run 1, 2, 3, ... without gaps.
    std::sort(instruments_.begin(), instruments_.end(), [](auto& a, auto& b) { return a.number < b.number; });
    for (size_t i = 0; i < instruments_.size(); ++i) {
        // statement has refused duplicates, so after sorting the first mismatch is a gap. With
        // instruments 1, 2 and 4, place 2 holds number 4 and the message says that 3 is missing.
        if (instruments_[i].number != static_cast<int>(i + 1))
            throw TuneError(instruments_[i].line, "instruments must be numbered 1, 2, 3, ... without gaps; " +
                                                      std::to_string(i + 1) + " is missing");
        try {
            song_.instruments.push_back(render_instrument(instruments_[i]));
        } catch (const std::invalid_argument& error) {
            throw TuneError(instruments_[i].line, error.what());
        }
    }

    std::map<std::string, int> pattern_index;
    for (const auto& def : patterns_) {
        dsmf::Pattern pattern = def.is_grid ? build_grid(def) : build_pattern(def);
        check_instrument_numbers(pattern, def.line);
        // The index is the pattern's place in the source, taken before the push. There are at most
        // 128 patterns, so it fits the byte stored in the order list.
        pattern_index[def.name] = static_cast<int>(song_.patterns.size());
        song_.patterns.push_back(pattern);
    }
    for (const auto& [name, def] : tracks_) expand_track(name);  // report broken tracks even when unused

    for (const auto& [line, word] : order_) {
        // "verse*2" splits into the name "verse" and the count 2. Without a star, npos makes
        // substr return the whole word, and the pattern is played once.
        size_t star = word.find('*');
        std::string name = word.substr(0, star);
        int times = star == std::string::npos ? 1 : integer_of(word.substr(star + 1), line, 1, 128);
        auto found = pattern_index.find(name);
        if (found == pattern_index.end()) throw TuneError(line, "no pattern named '" + name + "'");
        for (int i = 0; i < times; ++i) song_.orders.push_back(static_cast<uint8_t>(found->second));
    }
    // The limit applies to the list after repeats are expanded: three entries of *50 make 150 and
    // are too many, although each count is allowed by itself.
    if (song_.orders.size() > dsmf::kMaxOrders)
        throw TuneError(order_.back().first, "the order list is longer than 128");
}

}  // namespace

dsmf::Song compile_tune(const std::string& source) { return Compiler().run(source); }

}  // namespace tunec
