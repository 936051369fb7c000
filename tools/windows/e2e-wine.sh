#!/usr/bin/env bash
# The installed Windows game under Wine on a virtual X display, played with
# mouse and keyboard: install with the installer, a birth (typing a name and
# clicking), a drink, "Speichern"; the save files' bytes against those of
# the Linux build played the same way; a second start continues the pet and
# a second copy leaves the first alone; an old save in the root of the drive
# is taken over; a death; the uninstaller keeps the saves unless told to
# remove them.
#
#   tools/windows/e2e-wine.sh WINDOWS_BUILD LINUX_GAME
#
# WINDOWS_BUILD holds dist/Zechbold-*-setup.exe; LINUX_GAME is the Linux
# build's executable. Screenshots and logs land in WINDOWS_BUILD/e2e.
set -euo pipefail

build=$(cd "$1" && pwd)
linux_game=$(realpath "$2")
out=$build/e2e
rm -rf "$out"
mkdir -p "$out"
installer=$(ls "$build"/dist/Zechbold-*-setup.exe)

export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
user=$(id -un)
drive_c=$WINEPREFIX/drive_c
program=$drive_c/users/$user/AppData/Local/Programs/Zechbold
saves=$drive_c/users/$user/AppData/Roaming/Zechbold
linux_home=$out/linux-home
linux_saves=$linux_home/zechbold

pids=()
cleanup() {
    wineserver -k 2>/dev/null || true
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

fail() {
    echo "e2e: $*" >&2
    shot failure || true
    exit 1
}

# A display of our own, the first free one of :41 to :49 unless told.
for n in ${ZECHBOLD_DISPLAYS:-41 42 43 44 45 46 47 48 49}; do
    if [ ! -e /tmp/.X$n-lock ] && [ ! -e /tmp/.X11-unix/X$n ]; then
        export DISPLAY=:$n
        break
    fi
done
[ -n "${DISPLAY:-}" ] || fail "no free X display"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.2
done
openbox >"$out/openbox.log" 2>&1 &
pids+=($!)
# A German keyboard, on which the umlauts of a name are keys of their own.
setxkbmap -layout de

shot() {
    import -window root "$out/$1.png"
}

# The id of the visible window with this title, waiting up to $2 seconds;
# of the Linux game when $3 is "linux", else of a Windows program.
window() {
    local title=$1 seconds=${2:-30} of=${3:-windows} id candidate
    for _ in $(seq $((seconds * 5))); do
        id=
        for candidate in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
            if [ "$(xdotool getwindowpid "$candidate" 2>/dev/null)" = "${linux_pid:-none}" ]; then
                [ "$of" = linux ] && id=$candidate
            else
                [ "$of" = windows ] && id=$candidate
            fi
        done
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# Puts a window at a place of its own, so that two games side by side do
# not cover each other.
place() {
    xdotool windowmove --sync "$1" "$2" 100 2>/dev/null || xdotool windowmove "$1" "$2" 100
    sleep 0.5
}

# Clicks a place given in twips from the top-left corner of a window's
# element area; `top` is the height of anything above it (the menu bar).
click() {
    local id=$1 left=$2 top=$3 above=${4:-0}
    xdotool windowactivate --sync "$id" 2>/dev/null || true
    xdotool mousemove --window "$id" $((left / 15)) $((top / 15 + above)) click 1
}

# Places inside the windows, in twips (the middle of each element).
name_box=(1927 2587)      # txtName
birth_button=(1027 3487)  # cmdEintragen
bottle=(495 1102)         # imgFlasche
menu_bar=20               # pixels above the main window's elements
datei=(300 -150)          # the menu "Datei" in the menu bar

# Chooses an entry of the menu "Datei": 1 Speichern, 2 Neu, 3 Beenden.
choose() {
    local id=$1 entry=$2
    click "$id" "${datei[@]}" "$menu_bar"
    sleep 0.5
    xdotool key --delay 100 $(printf 'Down %.0s' $(seq "$entry")) Return
}

# A birth: the name typed into the name box, then a click on the button.
type_name() {
    local id=$1 name=$2
    click "$id" "${name_box[@]}"
    xdotool key ctrl+a
    xdotool type --delay 50 "$name"
}
give_birth() {
    click "$1" "${birth_button[@]}"
}

# The age in a stat.sav, in seconds.
age_of() {
    sed -n '1,3p' "$1" | tr -d '"\r' | paste -sd' ' | awk '{ print $1 * 3600 + $2 * 60 + $3 }'
}

# Seconds since the epoch, to the nanosecond.
now() {
    date +%s.%N
}

start_windows_game() {
    # Started from the C: drive, whose root is where old versions kept the
    # pet.
    (cd "$drive_c" && exec wine "$program/zechbold.exe") >>"$out/wine-game.log" 2>&1 &
    echo $!
}

start_linux_game() {
    XDG_DATA_HOME=$linux_home QT_QPA_PLATFORM=xcb "$linux_game" >>"$out/linux-game.log" 2>&1 &
    echo $!
}

echo "e2e: Wine prefix and installer"
wineboot --init >"$out/wineboot.log" 2>&1
wineserver --wait
wine "$installer" /S
wineserver --wait
[ -f "$program/zechbold.exe" ] || fail "the installer put no zechbold.exe in $program"
[ -f "$drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Zechbold.lnk" ] \
    || fail "no Start-menu entry"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zechbold'
wine reg query "$key" >"$out/uninstall-key.txt" 2>&1 || fail "no uninstall entry in Apps"
grep -q "DisplayVersion.*$(basename "$installer" | sed 's/Zechbold-\(.*\)-setup.exe/\1/')" \
    "$out/uninstall-key.txt" || fail "the uninstall entry has no version"

echo "e2e: birth, a drink and a save, on Windows and on Linux side by side"
# The two games are played in step, so that their clocks show the same age
# when they save.
name="Jörg"
windows_pid=$(start_windows_game)
linux_pid=$(start_linux_game)
pids+=("$linux_pid")
windows_form3=$(window Geburtsurkunde 60) || fail "no birth certificate under Wine"
linux_form3=$(window Geburtsurkunde 60 linux) || fail "no birth certificate from the Linux build"
place "$windows_form3" 40
place "$linux_form3" 660
shot 1-birth-certificate

# Each birth is over before the next name is typed: the main window that a
# birth opens takes the keyboard, and it is put out of the other game's way.
type_name "$windows_form3" "$name"
windows_born=$(now)
give_birth "$windows_form3"
windows_main=$(window "Zechbold V1.01") || fail "no main window after the birth"
place "$windows_main" 20
type_name "$linux_form3" "$name"
linux_born=$(now)
give_birth "$linux_form3"
linux_main=$(window "Zechbold V1.01" 30 linux) || fail "no Linux main window after the birth"
place "$linux_main" 640
# The Linux game is this much younger; it saves as much later.
age_gap=$(awk -v a="$linux_born" -v b="$windows_born" 'BEGIN { print a - b }')
shot 2-main-window

click "$windows_main" "${bottle[@]}" "$menu_bar"
click "$linux_main" "${bottle[@]}" "$menu_bar"
sleep 2
shot 3-drinking
sleep 5

same=false
for attempt in 1 2 3 4 5 6; do
    windows_saved=$(now)
    choose "$windows_main" 1
    sleep "$(awk -v t="$windows_saved" -v gap="$age_gap" -v now="$(now)" \
        'BEGIN { wait = t + gap - now; print (wait > 0 ? wait : 0) }')"
    choose "$linux_main" 1
    sleep 1
    [ -f "$saves/stat.sav" ] || fail "no stat.sav in $saves after Speichern"
    if cmp -s "$saves/stat.sav" "$linux_saves/stat.sav"; then
        same=true
        break
    fi
    echo "e2e: the saves differ (attempt $attempt), saving again"
    # Wine answers a click later when the machine is busy: the Linux save
    # moves by half the difference in age.
    age_gap=$(awk -v gap="$age_gap" -v w="$(age_of "$saves/stat.sav")" \
        -v l="$(age_of "$linux_saves/stat.sav")" 'BEGIN { print gap + (w - l) / 2 }')
done
for file in stat.sav drobelk.sav; do
    od -An -c "$saves/$file" >"$out/windows-$file.txt"
    od -An -c "$linux_saves/$file" >"$out/linux-$file.txt"
done
$same || fail "stat.sav differs from the Linux build's: $(cat "$out/windows-stat.sav.txt") vs $(cat "$out/linux-stat.sav.txt")"
cmp -s "$saves/drobelk.sav" "$linux_saves/drobelk.sav" \
    || fail "drobelk.sav differs from the Linux build's: $(cat "$out/windows-drobelk.sav.txt") vs $(cat "$out/linux-drobelk.sav.txt")"
expected_name=$(printf '"%s"\r\n' "$name" | iconv -f UTF-8 -t WINDOWS-1252)
[ "$(cat "$saves/drobelk.sav")" = "$expected_name" ] || fail "drobelk.sav is not the name in Windows-1252"
# After a drink Nikotin and Hunger are 50 and 55 until the pet's second 39
# of its first minute; Promille sinks already at its second 19.
sed -n '5,6p' "$saves/stat.sav" | tr -d '\r' | paste -sd' ' | grep -qx '50 55' \
    || fail "stat.sav does not hold the levels after one drink: $(cat "$out/windows-stat.sav.txt")"
[ -f "$drive_c/stat.sav" ] && fail "the game wrote into the root of the drive"

echo "e2e: the next start continues the pet"
choose "$windows_main" 3
choose "$linux_main" 3
for _ in $(seq 50); do
    kill -0 "$windows_pid" 2>/dev/null || break
    sleep 0.2
done
kill -0 "$windows_pid" 2>/dev/null && fail "the game did not end after Beenden"
cp "$saves/stat.sav" "$out/stat.sav.before"
windows_pid=$(start_windows_game)
windows_main=$(window "Zechbold V1.01" 60) || fail "the second start shows no main window"
sleep 2
window Geburtsurkunde 1 >/dev/null && fail "the second start asks for a birth again"
shot 4-continued

echo "e2e: a second copy asks the first to come to the front and ends; a killed one blocks nothing"
state() { (cd "$saves" && md5sum stat.sav drobelk.sav && stat -c '%n %Y' stat.sav drobelk.sav); }
before=$(state)
# What Qt says goes to the debugger on Windows; Wine shows it with +debugstr.
(cd "$drive_c" && WINEDEBUG=-all,+debugstr timeout 120 wine "$program/zechbold.exe") \
    >"$out/second-copy.log" 2>&1 || fail "the second copy did not end with status 0"
grep -q "debugstr" "$out/second-copy.log" \
    && fail "the running copy did not answer: $(cat "$out/second-copy.log")"
[ "$(xdotool search --onlyvisible --name '^Zechbold V1.01$' | wc -l)" = 1 ] \
    || fail "two main windows"
kill -0 "$windows_pid" 2>/dev/null || fail "the first copy ended"
[ "$(state)" = "$before" ] || fail "the second copy touched the save files"
kill -9 "$windows_pid"
wineserver --wait
windows_pid=$(start_windows_game)
windows_main=$(window "Zechbold V1.01" 60) || fail "a killed copy blocks the next start"
choose "$windows_main" 3
wineserver --wait

echo "e2e: an old save in the root of the drive is taken over, and the pet dies"
rm -rf "$saves"
printf '"00"\r\n"12"\r\n"3"\r\n3.9\r\n50\r\n50\r\n' >"$drive_c/stat.sav"
printf '"Alter Sack"\r\n' >"$drive_c/drobelk.sav"
cp "$drive_c/stat.sav" "$drive_c/drobelk.sav" "$out/"
windows_pid=$(start_windows_game)
windows_main=$(window "Zechbold V1.01" 60) || fail "the old save was not continued"
cmp -s "$saves/stat.sav" "$out/stat.sav" || fail "stat.sav was not copied from the drive root"
cmp -s "$saves/drobelk.sav" "$out/drobelk.sav" || fail "drobelk.sav was not copied from the drive root"
click "$windows_main" "${bottle[@]}" "$menu_bar"
sleep 7
shot 5-death
cmp -s "$drive_c/stat.sav" "$out/stat.sav" || fail "the old stat.sav was changed"
cmp -s "$drive_c/drobelk.sav" "$out/drobelk.sav" || fail "the old drobelk.sav was changed"
choose "$windows_main" 3
wineserver --wait

echo "e2e: the uninstaller keeps the saves and the player's own files"
echo "meine Notizen" >"$program/notizen.txt"
wine "$program/uninstall.exe" /S
wineserver --wait
[ -e "$program/zechbold.exe" ] && fail "the uninstaller left zechbold.exe"
[ -e "$program/Lizenzen" ] && fail "the uninstaller left the licences"
[ -f "$program/notizen.txt" ] || fail "the uninstaller removed a file it had not installed"
[ -e "$drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Zechbold.lnk" ] \
    && fail "the uninstaller left the Start-menu entry"
wine reg query "$key" >/dev/null 2>&1 && fail "the uninstaller left the entry in Apps"
[ -f "$saves/stat.sav" ] && [ -f "$saves/drobelk.sav" ] || fail "the uninstaller removed the saves"
rm "$program/notizen.txt"

echo "e2e: installed again, an uninstall with the box ticked removes the saves"
wine "$installer" /S
wineserver --wait
[ -f "$program/zechbold.exe" ] || fail "the second install put no zechbold.exe in $program"
wine "$program/uninstall.exe" /S /DELETESAVES
wineserver --wait
[ -e "$program" ] && fail "the uninstaller left $program"
[ -e "$saves" ] && fail "the ticked box left the saves"

echo "e2e: passed; screenshots in $out"
