#!/usr/bin/env bash
# One name per thing: the game's texts (the source folders, the README and the docs; tests/ and
# build trees are not the game's) never use a name the game gave up for another one.
#   the shuttle is "Шаттл", never "Челнок";
#   the bosses are "Грязевой исполин", "Большой топтун" and "Гигантский голем", never
#   "Босс-грязевик", "Босс-топтун", "Босс-голем" or "Древний голем".
# Prints one line per use and exits 1 if there is any.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2
# Byte patterns, so the check reads the same whatever the locale.
export LC_ALL=C
rejected='[Чч]елнок|[Бб]осс-(грязевик|топтун|голем)|[Дд]ревн[^ ]* голем'
uses=0
while IFS= read -r line; do
  echo "names: $line"
  uses=$((uses + 1))
done < <(find . \( -path ./tests -o -path ./build -o -path ./.git -o -path ./artifacts \) -prune -o -type f \
           \( -name '*.cpp' -o -name '*.h' -o -name '*.md' -o -name '*.txt' -o -name '*.fs' -o -name '*.vs' \) -print |
         sort | xargs -r grep -nE "$rejected" --)
echo "$uses rejected name(s)"
[ "$uses" -eq 0 ]
