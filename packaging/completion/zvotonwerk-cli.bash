# bash completion for zvotonwerk-cli
#
# Completes the command names, then the options of the command given (the
# program refuses an option that does not belong to its command), the
# values of --lang, --profile and --port, and the files and folders the
# commands take. Options may stand before or after the command, also as
# --option=value. Needs nothing but bash itself; installed into
# /usr/share/bash-completion/completions, where bash-completion loads it
# when zvotonwerk-cli is first completed.

# The options every command takes, and each command's own.
_zvotonwerk_cli_global='--json --lang --quiet --verbose --progress --help'
_zvotonwerk_cli_options()
{
    case $1 in
        list) echo '--probe --timeout --deadline' ;;
        info | backup) echo '--port --all --timeout --deadline' ;;
        read) echo '--out --port --all --timeout --deadline' ;;
        write) echo '--profile --test --yes --port --all --timeout --deadline' ;;
        set) echo '--port --all --timeout --deadline' ;;
        apply) echo '--force --port --all --timeout --deadline' ;;
        restore) echo '--yes --port --all --timeout --deadline' ;;
        factory-defaults) echo '--yes --profile --port --all --timeout --deadline' ;;
        update) echo '--yes --force --online --port --all --timeout --deadline' ;;
    esac
}

# Options that take a value (the next word, or after '=').
_zvotonwerk_cli_takes_value()
{
    case $1 in
        --lang | --port | --out | --profile | --timeout | --deadline) return 0 ;;
    esac
    return 1
}

# Adds to COMPREPLY the files (those ending in .$1 when given) and folders
# that start with $2.
_zvotonwerk_cli_files()
{
    local IFS=$'\n' pattern='*'
    [[ -n $1 ]] && pattern="*.$1"
    compopt -o filenames 2>/dev/null
    COMPREPLY+=($(compgen -d -- "$2"))
    COMPREPLY+=($(compgen -f -X "!$pattern" -- "$2" | while read -r f; do [[ -d $f ]] || printf '%s\n' "$f"; done))
}

_zvotonwerk_cli()
{
    COMPREPLY=()
    local cword=$COMP_CWORD
    local -a words=("${COMP_WORDS[@]}")
    local cur=${words[cword]} prev='' prefix=''
    ((cword > 0)) && prev=${words[cword - 1]}
    # --option=value: bash splits it at the '=' (COMP_WORDBREAKS); where it
    # does not, the value is completed within the word.
    if [[ $cur == '=' ]]; then
        prev=${words[cword - 1]}
        cur=''
    elif [[ $prev == '=' ]] && ((cword > 1)); then
        prev=${words[cword - 2]}
    elif [[ $cur == --*=* ]]; then
        prev=${cur%%=*}
        prefix=$prev=
        cur=${cur#*=}
    fi

    # The command, the positional arguments and the options before the word
    # being completed.
    local command='' word i
    local -a args=() given=()
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if [[ $word == -* ]]; then
            given+=("${word%%=*}")
            if [[ $word != *=* ]] && _zvotonwerk_cli_takes_value "$word"; then
                # skip its value, also when it comes after a split '='
                ((i + 1 < cword)) && [[ ${words[i + 1]} == '=' ]] && ((i++))
                ((i++))
            fi
        elif [[ $word == '=' ]]; then
            ((i++))   # the value of --option=value
        elif [[ -z $command ]]; then
            command=$word
        else
            args+=("$word")
        fi
    done

    # --version stands alone
    for word in "${given[@]}"; do [[ $word == --version ]] && return 0; done

    if _zvotonwerk_cli_takes_value "$prev"; then
        case $prev in
            --lang) COMPREPLY=($(compgen -W 'de en' -- "$cur")) ;;
            --profile) COMPREPLY=($(compgen -W '1 2 3 4 5 6' -- "$cur")) ;;
            --port)
                # The module's serial ports as the system names them (asking
                # the program would start it, and enumerate, on every key).
                local IFS=$'\n'
                COMPREPLY=($(compgen -W "$(compgen -G '/dev/ttyACM*'; compgen -G '/dev/ttyUSB*')" -- "$cur"))
                ;;
            --out) compopt -o filenames 2>/dev/null; local IFS=$'\n'; COMPREPLY=($(compgen -d -- "$cur")) ;;
        esac
        [[ -n $prefix ]] && COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
        return 0
    fi

    local commands='list info read write set apply backup restore factory-defaults update help'
    # the options not given yet: of every command, and the command's own
    local option left=''
    for option in $_zvotonwerk_cli_global $(_zvotonwerk_cli_options "$command"); do
        for word in "${given[@]}"; do [[ $word == "$option" ]] && continue 2; done
        left+=" $option"
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            ((cword == 1)) && left+=' --version'
            COMPREPLY=($(compgen -W "$left" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return 0
    fi

    # What the command takes at this place, if anything but options.
    local positional=''
    case $command in
        help) ((${#args[@]} == 0)) && positional=commands ;;
        write) ((${#args[@]} == 0)) && positional=profile-file ;;
        set)
            if ((${#args[@]} == 0)); then
                positional=setting
            elif ((${#args[@]} == 1)); then
                case ${args[0]} in cruise-lever | ignore-drive-select) positional=on-off ;; *) positional=value ;; esac
            fi
            ;;
        apply) ((${#args[@]} == 0)) && positional=folder ;;
        restore) ((${#args[@]} == 0)) && positional=folder ;;   # a backup's folder
        update)
            local online=''
            for word in "${given[@]}"; do [[ $word == --online ]] && online=1; done
            ((${#args[@]} == 0)) && [[ -z $online ]] && positional=file
            ;;
    esac

    if [[ $cur == -* || -z $positional ]]; then
        [[ $command == help ]] && return 0
        COMPREPLY=($(compgen -W "$left" -- "$cur"))
        return 0
    fi

    case $positional in
        commands) COMPREPLY=($(compgen -W "${commands% help}" -- "$cur")) ;;
        setting) COMPREPLY=($(compgen -W 'car esm selector cruise-lever ignore-drive-select' -- "$cur")) ;;
        on-off) COMPREPLY=($(compgen -W 'on off' -- "$cur")) ;;
        profile-file) _zvotonwerk_cli_files '[zZ][vV][pP]' "$cur" ;;
        folder) compopt -o filenames 2>/dev/null; local IFS=$'\n'; COMPREPLY=($(compgen -d -- "$cur")) ;;
        file) _zvotonwerk_cli_files '' "$cur" ;;
    esac
    return 0
}

complete -F _zvotonwerk_cli zvotonwerk-cli
