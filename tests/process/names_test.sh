#!/usr/bin/env bash
# The names check passes on the tree and finds each rejected spelling in a small fixture tree.
. "$(dirname "$0")/common.sh"
check=$1
src=$2
bash "$check" "$src" >"$work/tree" || { cat "$work/tree" >&2; fail "the source tree uses a rejected name"; }
mkdir -p "$work/fix/frontend" "$work/fix/hud" "$work/fix/campaign" "$work/fix/tests"
printf 'const char *A = "Шлюз открыт. Челнок отстыкован.";\n' > "$work/fix/frontend/a.cpp"
printf 'const char *B = "Вернитесь к челноку";\n' > "$work/fix/hud/b.cpp"
printf '{"Босс-грязевик", "Босс-топтун"}\n' > "$work/fix/campaign/c.cpp"
printf '| 6 | "Босс: Древний голем" |\n' > "$work/fix/d.md"
printf 'const char *E = "Гигантский голем и Шаттл";\n' > "$work/fix/hud/e.cpp"
printf 'EXPECT_NE(name, "Босс-голем");\n' > "$work/fix/tests/f.cpp"
bash "$check" "$work/fix" >"$work/fixture"
expect_status $? 1
expect_line "$work/fixture" "names: ./frontend/a.cpp:1:"
expect_line "$work/fixture" "names: ./hud/b.cpp:1:"
expect_line "$work/fixture" "names: ./campaign/c.cpp:1:"
expect_line "$work/fixture" "names: ./d.md:1:"
expect_line "$work/fixture" "4 rejected name(s)"
echo "names: ok"
