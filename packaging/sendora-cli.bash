# bash completion for sendora-cli                          -*- shell-script -*-
#
# The commands and each command's options are read from the program's own
# --help, so they follow the installed version. The values of --app, --site and
# --only are the names in the data tree the command line will use: --data-root
# given before the command, else SENDORA_DATA_ROOT, else a portable data tree
# beside the program, else ${XDG_DATA_HOME:-~/.local/share}/Sendora. Nothing is
# written anywhere while completing.

# The sendora-cli the line runs: COMP_WORDS[0] when it is a program, else the
# one on PATH.
_sendora_cli_program()
{
    local program="${COMP_WORDS[0]}"
    program="${program/#\~/$HOME}"
    if [[ $program == */* ]]; then
        [[ -x $program ]] && printf '%s\n' "$program"
    else
        type -P -- "$program"
    fi
}

# The --help texts read so far in this shell, by program, its change time and
# command: each is asked for once, not at every <Tab>.
declare -gA _sendora_cli_help_cache=()

# Reads PROGRAM [COMMAND] --help into the cache. Called directly, not in $(...),
# so that the cache keeps it.
_sendora_cli_read_help() # PROGRAM [COMMAND]
{
    local key
    key="$(stat -Lc %Y -- "$1" 2>/dev/null) $*"
    [[ -n ${_sendora_cli_help_cache[$key]+set} ]] ||
        _sendora_cli_help_cache[$key]="$("$@" --help 2>/dev/null)"
}

_sendora_cli_help() # PROGRAM [COMMAND]
{
    local key
    key="$(stat -Lc %Y -- "$1" 2>/dev/null) $*"
    if [[ -n ${_sendora_cli_help_cache[$key]+set} ]]; then
        printf '%s\n' "${_sendora_cli_help_cache[$key]}"
    else
        "$@" --help 2>/dev/null
    fi
}

# Rows of a --help section ("Commands:", "Options:"): the label of each row
# (what stands before the two blanks that open its description).
_sendora_cli_help_labels() # SECTION PROGRAM ARGS...
{
    local section="$1"
    shift
    _sendora_cli_help "$@" | awk -v section="$section" '
        $0 == section { inside = 1; next }
        inside && /^$/ { exit }
        inside && /^  [^ ]/ { sub(/^  /, ""); sub(/  .*$/, ""); print }'
}

# The options of a command (or of the program, without one), one a line, as
# "NAME VALUENAME" ("--app NAME", "--check ", "-o FILE").
_sendora_cli_options() # PROGRAM [COMMAND]
{
    local label
    while IFS= read -r label; do
        local value="" name
        # "-o, --output FILE": the short form, then the long one with the value.
        if [[ $label == *" "* ]]; then
            value="${label##* }"
            [[ $value == -* ]] && value=""
        fi
        local IFS=', '
        for name in $label; do
            [[ $name == -* ]] && printf '%s %s\n' "$name" "$value"
        done
    done < <(_sendora_cli_help_labels "Options:" "$@")
}

# The data root that the words before the command choose, as the program
# chooses it.
_sendora_cli_data_root() # PROGRAM COMMAND_INDEX
{
    local program="$1" last="$2" i root=""
    for ((i = 1; i < last; i++)); do
        case "${COMP_WORDS[i]}" in
        --data-root)
            if [[ ${COMP_WORDS[i + 1]} == = ]]; then
                root="${COMP_WORDS[i + 2]}"
            else
                root="${COMP_WORDS[i + 1]}"
            fi
            ;;
        --data-root=*) root="${COMP_WORDS[i]#--data-root=}" ;;
        esac
    done
    # The word as the shell would pass it: a leading ~ and quotes undone.
    root="${root/#\~/$HOME}"
    root="${root//\\ / }"
    root="${root//\"/}"
    root="${root//\'/}"
    if [[ -z $root ]]; then
        root="${SENDORA_DATA_ROOT:-}"
    fi
    if [[ -z $root && -n $program ]]; then
        local directory
        directory="$(dirname -- "$(readlink -f -- "$program")")"
        [[ -d $directory/data && -w $directory ]] && root="$directory"
    fi
    if [[ -z $root ]]; then
        local base="${XDG_DATA_HOME:-}"
        [[ $base == /* ]] || base="$HOME/.local/share"
        root="$base/Sendora"
    fi
    printf '%s\n' "$root"
}

# The file DIRECTORY/NAME, whatever the letter case of each part, as the
# program finds its files.
_sendora_cli_find() # DIRECTORY NAME...
{
    local path="$1" part candidate found
    shift
    for part in "$@"; do
        found=""
        for candidate in "$path"/*; do
            local base="${candidate##*/}"
            if [[ ${base,,} == "${part,,}" ]]; then
                found="$candidate"
                [[ $base == "$part" ]] && break
            fi
        done
        [[ -n $found ]] || return 1
        path="$found"
    done
    printf '%s\n' "$path"
}

# The names of a list file of the data tree (Windows-1252, CRLF), one a line.
_sendora_cli_list() # ROOT DIRECTORY FILE
{
    local file
    file="$(_sendora_cli_find "$@")" || return 0
    [[ -f $file ]] || return 0
    iconv -f WINDOWS-1252 -t UTF-8 -- "$file" 2>/dev/null | tr -d '\r' | awk 'length($0) > 0'
}

_sendora_cli_applications() # ROOT
{
    _sendora_cli_list "$1" data Applications.dat
}

_sendora_cli_sites() # ROOT
{
    # Names that cannot name files in the engine folders are left out, as the
    # program leaves them out.
    { _sendora_cli_list "$1" sites Sites.dat; _sendora_cli_list "$1" sites User_Sites.dat; } |
        awk '!/[\/\\:]/ && $0 != "." && $0 != ".." && !seen[tolower($0)]++'
}

# COMPREPLY += the NAMES (one a line on standard input) that start with the
# word being completed, quoted as that word is: "My Tool", 'My Tool' or
# My\ Tool. PREFIX is put before each name (the sites already given to --only).
_sendora_cli_reply_names() # WORD [PREFIX]
{
    local word="$1" prefix="${2:-}" quote="" typed name
    case "$word" in
    \"*) quote='"' typed="${word#\"}" ;;
    \'*) quote="'" typed="${word#\'}" ;;
    *) typed="$(printf '%s' "$word" | sed 's/\\\(.\)/\1/g')" ;;
    esac
    typed="${typed#"$prefix"}"
    while IFS= read -r name; do
        [[ ${name,,} == "${typed,,}"* ]] || continue
        name="$prefix$name"
        case "$quote" in
        '"') name="\"${name//[\"\\\$\`]/\\&}\"" ;;
        "'") name="'${name//\'/\'\\\'\'}'" ;;
        *) name="$(printf '%q' "$name")" ;;
        esac
        COMPREPLY+=("$name")
    done
}

_sendora_cli()
{
    COMPREPLY=()
    local cur="${COMP_WORDS[COMP_CWORD]}"
    local program
    program="$(_sendora_cli_program)" || return 0
    [[ -n $program ]] || return 0

    # The option whose value is being completed: "--app WORD" or "--app=WORD"
    # (the shell splits the latter at "=").
    local option=""
    if ((COMP_CWORD >= 2)) && [[ ${COMP_WORDS[COMP_CWORD - 1]} == = ]]; then
        option="${COMP_WORDS[COMP_CWORD - 2]}"
    elif [[ $cur == --*=* ]]; then
        option="${cur%%=*}"
        cur="${cur#*=}"
    elif ((COMP_CWORD >= 1)) && [[ ${COMP_WORDS[COMP_CWORD - 1]} == -* ]]; then
        option="${COMP_WORDS[COMP_CWORD - 1]}"
    fi

    # The command: the first word after the program's own options.
    local i command="" command_index=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        case "${COMP_WORDS[i]}" in
        --data-root)
            ((i++))
            [[ ${COMP_WORDS[i]} == = ]] && ((i++))
            ;;
        -*) ;;
        *)
            command="${COMP_WORDS[i]}"
            command_index=$i
            break
            ;;
        esac
    done

    local -a scope=("$program")
    [[ -n $command ]] && scope+=("$command")
    _sendora_cli_read_help "$program"
    _sendora_cli_read_help "${scope[@]}"
    local options value_name=""
    options="$(_sendora_cli_options "${scope[@]}")"
    if [[ -n $option ]]; then
        value_name="$(awk -v o="$option" '$1 == o { print $2 }' <<<"$options")"
    fi

    if [[ -n $value_name ]]; then
        local root
        root="$(_sendora_cli_data_root "$program" "$((command_index > 0 ? command_index : COMP_CWORD))")"
        case "$option" in
        --app) _sendora_cli_reply_names "$cur" < <(_sendora_cli_applications "$root") ;;
        --site) _sendora_cli_reply_names "$cur" < <(_sendora_cli_sites "$root") ;;
        --only)
            # A comma-separated list: complete its last name.
            local given=""
            [[ $cur == *,* ]] && given="${cur%,*},"
            _sendora_cli_reply_names "$cur" "${given#[\"\']}" < <(_sendora_cli_sites "$root")
            ;;
        *)
            case "$value_name" in
            DIR) compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -d -- "$cur") ;;
            FILE | PATH) compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
            esac
            ;;
        esac
        return 0
    fi

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$(cut -d' ' -f1 <<<"$options")" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "$(_sendora_cli_help_labels "Commands:" "$program")" -- "$cur")
        fi
        return 0
    fi

    if [[ $cur == -* || -z $cur ]]; then
        # Each option may be given once: those on the line are not offered again.
        local name candidates=""
        while read -r name _; do
            local given=0
            for ((i = command_index + 1; i < ${#COMP_WORDS[@]}; i++)); do
                ((i == COMP_CWORD)) && continue
                [[ ${COMP_WORDS[i]} == "$name" || ${COMP_WORDS[i]} == "$name="* ]] && given=1
            done
            ((given)) || candidates+="$name "
        done <<<"$options"
        mapfile -t COMPREPLY < <(compgen -W "$candidates" -- "$cur")
    fi
    # A command that takes a file as its operand (pad-import FILE).
    # The usage line is taken from the whole help text, not through "head":
    # a pipe closed early can fail the help's writer (pipefail).
    local usage
    usage="$(_sendora_cli_help "$program" "$command")"
    usage="${usage%%$'\n'*}"
    if [[ $cur != -* ]] && grep -Eq "^Usage: .* $command FILE( |$)" <<<"$usage"; then
        compopt -o filenames 2>/dev/null
        local file
        while IFS= read -r file; do COMPREPLY+=("$file"); done < <(compgen -f -- "$cur")
    fi
    return 0
}

complete -F _sendora_cli sendora-cli
