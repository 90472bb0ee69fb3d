cat <<-INDENTED
	tab-indented $HOME
	INDENTED
python3 - <<'PY'
print("hi")
PY
echo "$(( 2 ** 10 ))" "${arr[@]}" "${!ref}" `date` $(ls | wc -l)
[ -f /etc/os-release ] && . /etc/os-release || true
